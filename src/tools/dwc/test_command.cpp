// t and -T: decode every member, checking its CRC and its size. Asked by a
// run (archive/dwc/test_record.h), a test that passes also leaves, silently,
// a record of what it read for the run's check of the archive.

#include <cstdlib>
#include <optional>

#include "archive/common/byte_stream.h"
#include "archive/common/crc16.h"
#include "archive/dwc/test_record.h"
#include "dos/member_name_rule.h"
#include "dos/run_note.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/locations.h"

namespace tools::dwc {

namespace {

// The note the run named for this test's record, when this program runs
// inside a run that asked for one.
std::optional<dos::RunNote> recordAskedFor(const dos::Session& session) {
    const char* key = std::getenv(archive::dwc::kTestRecordVariable);
    if (key == nullptr || session.beganRun() || !dos::RunNote::isKey(key)) return std::nullopt;
    return dos::RunNote(session, key);
}

}  // namespace

int runTest(const CommandLine& line, Program& program) {
    Output& out = program.out();
    Locations locations(program.session());
    const ArchivePath location = locations.archive(line.archive);
    ArchiveFile archive(program.session(), location);
    const archive::dwc::DwcReader& reader = archive.reader();
    const std::optional<dos::RunNote> note = recordAskedFor(program.session());
    archive::dwc::TestRecord record;
    out << "Testing " << archive.name() << '\n';
    std::uint32_t failed = 0;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        try {
            const archive::dwc::MemberHeader member = reader.member(i);
            archive::Crc16Sink contents;
            archive::DiscardingSink nowhere;
            const archive::MemberResult result = reader.extract(member, note ? static_cast<archive::ByteSink&>(contents) : nowhere);
            if (result.ok()) {
                out << format("  %-12s  OK\n", dos::memberLineName(member.name).c_str());
                record.members.push_back({member.name, member.pathSize > 0, member.originalSize, member.modified, contents.value()});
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
        return dos::exitNotAllDone;
    }
    if (note && !location.dosPath.empty()) {
        const std::optional<dos::FileIdentity> identity = archive.identity();
        record.archive = location.dosPath;
        record.device = identity ? identity->device : 0;
        record.entry = identity ? identity->entry : 0;
        record.size = archive.size();
        // Without the record the run decodes the archive itself: a failure here changes nothing else.
        if (identity) (void)note->write(archive::dwc::encodeTestRecord(record));
    }
    out << "No errors detected in " << reader.memberCount() << " member" << (reader.memberCount() == 1 ? "" : "s") << '\n';
    return dos::exitSuccess;
}

}  // namespace tools::dwc
