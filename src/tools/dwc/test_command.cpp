// t and -T: decode every member, checking its CRC and its size.

#include <cstdio>

#include "archive/common/byte_stream.h"
#include "dos/member_name_rule.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"

namespace dwc_tool {

int runTest(const CommandLine& line, dos::Session& session) {
    Locations locations(session);
    ArchiveFile archive(locations.archive(line.archive));
    const archive::dwc::DwcReader& reader = archive.reader();
    std::printf("Testing %s\n", archive.name().c_str());
    std::uint32_t failed = 0;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        try {
            archive::dwc::MemberHeader member = reader.member(i);
            archive::DiscardingSink nowhere;
            reader.extract(member, nowhere);
            std::printf("  %-12s  OK\n", dos::printableName(member.name).c_str());
        } catch (const archive::FormatError& error) {
            std::printf("  %s\n", dos::printableName(error.what()).c_str());   // the message may quote a stored name
            ++failed;
        }
    }
    if (failed > 0) {
        printError(archive.name() + ": " + std::to_string(failed) + " of " + std::to_string(reader.memberCount()) + " members failed the test");
        return kFailure;
    }
    std::printf("No errors detected in %u member%s\n", reader.memberCount(), reader.memberCount() == 1 ? "" : "s");
    return kSuccess;
}

}  // namespace dwc_tool
