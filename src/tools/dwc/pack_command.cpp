// a, m and -M=: pack files into an archive, new or existing.
//
// The order keeps every file safe: the new archive is written under a hidden
// temporary name beside the archive, flushed to disk and renamed into place;
// only then are moved files deleted. On any failure before that, the
// temporary file is removed, the old archive (if any) is left as it was, and
// no source is touched.

#include <algorithm>
#include <ctime>
#include <set>

#include "archive/dwc/dwc_writer.h"
#include "dos/member_name_rule.h"
#include "tools/common/file_error.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/file_io.h"
#include "tools/dwc/locations.h"
#include "tools/dwc/parallel_packer.h"

namespace tools::dwc {

namespace {

// Moving deletes the files afterwards; find out now whether DOS would let us.
void checkDeletable(const Locations& locations, const std::vector<SourceFile>& sources) {
    for (const SourceFile& source : sources) {
        const std::string why = locations.whyNotDeletable(source);
        if (!why.empty()) throw ToolError(dos::printableName(source.memberName) + " " + why + "; nothing moved");
    }
}

// Members of the existing archive that no new file replaces go into the new one unchanged.
void carryOver(dos::Session& session, const ArchivePath& location, const std::vector<SourceFile>& sources, archive::dwc::DwcWriter& writer) {
    ArchiveFile existing(session, location);
    // A member is replaced by a file of its DOS name in any case ("coreutil.txt" replaces COREUTIL.TXT).
    std::set<std::string> replaced;
    for (const SourceFile& source : sources) replaced.insert(dos::memberName(source.memberName).name);
    const archive::dwc::DwcReader& reader = existing.reader();
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        archive::dwc::MemberHeader member = reader.member(i);
        if (const dos::MemberName name = dos::memberName(member.name); !name.refused() && replaced.count(name.name)) continue;
        archive::dwc::RangeSource block = reader.rawBlock(member);
        writer.copy(member, block);
    }
}

std::string joined(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns) text += (text.empty() ? "" : " ") + pattern;
    return text;
}

void printPacked(Output& out, const archive::dwc::MemberHeader& member) {
    out << format("Adding   %-12s  %10u -> %10u  %-6s %3d%%\n", dos::memberLineName(member.name).c_str(), member.originalSize,
                  member.compressedSize, methodName(member).c_str(), savedPercent(member.originalSize, member.compressedSize));
}

// With one processor, or one file, the files are packed one after another
// straight into the archive: no worker, and no copy of any member.
void packInOrder(const Locations& locations, const std::vector<SourceFile>& sources, archive::dwc::DwcWriter& writer, Output& out) {
    for (const SourceFile& source : sources) {
        dos::File file = locations.openSource(source);
        FileMemberInput input(file, dos::printableName(source.memberName));
        printPacked(out, writer.add(source.memberName, source.modified, input));
    }
}

void packInParallel(const Locations& locations, const std::vector<SourceFile>& sources, const ArchivePath& archive, unsigned threads,
                    archive::dwc::Effort effort, archive::dwc::DwcWriter& writer, Output& out) {
    ParallelPacker packer(locations, sources, archive.name, archive.directory, threads, effort);
    for (const SourceFile& source : sources) {
        PackedSource packed = packer.next();
        if (packed.spilled) {
            archive::DosFileSource data(*packed.spilled);
            printPacked(out, writer.addPacked(source.memberName, packed.modified, packed.packed, data));
        } else {
            archive::MemorySource data(packed.bytes);
            printPacked(out, writer.addPacked(source.memberName, packed.modified, packed.packed, data));
        }
    }
}

}  // namespace

int runPack(const CommandLine& line, Program& program) {
    dos::Session& session = program.session();
    Output& out = program.out();
    Locations locations(session);
    ArchivePath archive = locations.archive(line.archive);
    std::vector<SourceFile> sources = locations.sources(line.names, archive);
    bool moving = line.action == Action::move;
    if (moving) checkDeletable(locations, sources);
    if (archive.exists && locations.isReadOnly(archive.dosPath)) throw ToolError(archive.name + " is read-only");
    if (locations.isReadOnly(archive.directory)) throw ToolError(archive.name + ": access denied (its directory takes no new files)");

    if (sources.empty()) out << "No files match " << joined(line.names) << ": no members added to " << archive.name << '\n';

    std::unique_ptr<dos::StagedFile> output = stageArchive(session, archive);
    FileArchiveSink sink(output->file(), archive.name);
    const archive::dwc::Effort effort = line.best ? archive::dwc::Effort::best : archive::dwc::Effort::standard;
    archive::dwc::DwcWriter writer(sink, effort);
    if (archive.exists) carryOver(session, archive, sources, writer);
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(ParallelPacker::defaultThreads(), sources.size()));
    if (threads <= 1)
        packInOrder(locations, sources, writer, out);
    else
        packInParallel(locations, sources, archive, threads, effort, writer, out);
    writer.finish(static_cast<std::int64_t>(std::time(nullptr)));
    sink.flush();
    output->commit({.modified = std::nullopt, .durable = true, .mayReplace = true});

    std::size_t count = writer.members().size();
    if (!moving) {
        out << archive.name << " holds " << count << " member" << (count == 1 ? "" : "s") << '\n';
        return dos::exitSuccess;
    }
    int status = dos::exitSuccess;
    for (const SourceFile& source : sources) {
        std::string problem = locations.deleteSource(source);
        if (problem.empty()) continue;
        program.error(dos::printableName(source.memberName) + " was packed but could not be deleted: " + problem);
        status = dos::exitNotAllDone;
    }
    out << "Moved " << sources.size() << " file" << (sources.size() == 1 ? "" : "s") << " into " << archive.name << '\n';
    return status;
}

}  // namespace tools::dwc
