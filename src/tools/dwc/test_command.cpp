// t and -T: decode every member, checking its CRC and its size.

#include "archive/common/byte_stream.h"
#include "dos/member_name_rule.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/locations.h"

namespace tools::dwc {

int runTest(const CommandLine& line, Program& program) {
    Output& out = program.out();
    Locations locations(program.session());
    ArchiveFile archive(program.session(), locations.archive(line.archive));
    const archive::dwc::DwcReader& reader = archive.reader();
    out << "Testing " << archive.name() << '\n';
    std::uint32_t failed = 0;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        try {
            const archive::dwc::MemberHeader member = reader.member(i);
            archive::DiscardingSink nowhere;
            const archive::MemberResult result = reader.extract(member, nowhere);
            if (result.ok()) {
                out << format("  %-12s  OK\n", dos::memberLineName(member.name).c_str());
                continue;
            }
            out << "  " << dos::memberLineName(member.name) << ": " << archive::describeFailure(result) << '\n';
        } catch (const archive::FormatError& error) {
            out << "  " << dos::printableName(error.what()) << '\n';   // the message may quote a stored name
        }
        ++failed;
    }
    if (failed > 0) {
        program.error(archive.name() + ": " + std::to_string(failed) + " of " + std::to_string(reader.memberCount()) + " members failed the test");
        return kFailure;
    }
    out << "No errors detected in " << reader.memberCount() << " member" << (reader.memberCount() == 1 ? "" : "s") << '\n';
    return kSuccess;
}

}  // namespace tools::dwc
