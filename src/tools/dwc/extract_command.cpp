// x and e: extract members into the current directory, by the extraction
// policy both archivers share (tools/common/member_writer.h): the names the
// member-name rule allows, never over the archive being read, over an
// existing file only with the o option, never a second member of a name
// over the first, each member staged and put in place only after its CRC and
// size have checked out.

#include "dos/member_name_rule.h"
#include "tools/common/member_name.h"
#include "tools/common/member_writer.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/locations.h"

namespace tools::dwc {

namespace {

// Extracts one member; returns "" or why it was not extracted.
std::string extractMember(const archive::dwc::DwcReader& reader, const archive::dwc::MemberHeader& member, MemberWriter& writer) {
    const MemberWriter::Target target = writer.target(member.name);
    if (target.name.refused()) return "refused: " + target.name.reason;
    if (member.pathSize > 0) return "refused: stored with a directory path (" + reader.path(member) + ")";
    // A DWC holds each name once (this archiver never writes two): a second
    // one would silently take the first one's place.
    if (target.replacesOwn) return "refused: a second member of this name, the first is kept";
    if (!target.refusal.empty()) return target.refusal;
    const archive::MemberResult result = writer.write(target, static_cast<std::time_t>(member.modified),
                                                      [&](archive::ByteSink& sink) { return reader.extract(member, sink); });
    if (!result.ok()) return archive::describeFailure(result) + ", not written";
    return "";
}

}  // namespace

int runExtract(const CommandLine& line, Program& program) {
    Output& out = program.out();
    Locations locations(program.session());
    ArchiveFile archive(program.session(), locations.archive(line.archive));
    const archive::dwc::DwcReader& reader = archive.reader();
    MemberWriter writer(program.session(), {.archive = archive.identity(), .overwrite = line.overwrite, .durable = true});
    const MemberSelection selection(line.names);
    std::uint32_t failed = 0, extracted = 0;
    bool anySelected = false;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        std::string name, problem;
        try {
            archive::dwc::MemberHeader member = reader.member(i);
            name = dos::memberLineName(member.name);
            if (!selection.selects(member.name)) continue;
            anySelected = true;
            problem = extractMember(reader, member, writer);
        } catch (const std::exception& error) {
            problem = error.what();
        }
        if (problem.empty()) {
            out << format("Extracting %-12s  OK\n", name.c_str());
            ++extracted;
        } else {
            anySelected = true;
            out << format("Extracting %-12s  %s\n", name.c_str(), dos::printableName(problem).c_str());   // it may quote a stored name
            ++failed;
        }
    }
    if (!anySelected && !selection.selectsAll()) throw ToolError(archive.name() + ": no members matched");
    if (failed > 0) {
        program.error(archive.name() + ": " + std::to_string(failed) + " of " + std::to_string(failed + extracted) + " members not extracted");
        return dos::exitNotAllDone;
    }
    return dos::exitSuccess;
}

}  // namespace tools::dwc
