// a, m and -M=: pack files into an archive, new or existing.
//
// The order keeps every file safe: the new archive is written under a hidden
// temporary name beside the archive, flushed to disk and renamed into place;
// only then are moved files deleted. On any failure before that, the
// temporary file is removed, the old archive (if any) is left as it was, and
// no source is touched.

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <set>

#include "archive/dwc/dwc_writer.h"
#include "dos/staged_file.h"
#include "tools/common/host_file.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/file_io.h"
#include "tools/dwc/locations.h"
#include "tools/dwc/parallel_packer.h"

namespace dwc_tool {

namespace {

// Moving deletes the files afterwards; find out now whether DOS would let us.
void checkDeletable(const std::vector<SourceFile>& sources) {
    for (const SourceFile& source : sources) {
        if (tools::isReadOnlyFile(source.hostPath)) throw ToolError(source.memberName + " is read-only; nothing moved");
        if (!tools::directoryTakesNewEntries(source.hostPath.parent_path()))
            throw ToolError(source.memberName + ": its directory does not allow changes; nothing moved");
    }
}

// Members of the existing archive that no new file replaces go into the new one unchanged.
void carryOver(const tools::ArchivePath& location, const std::vector<SourceFile>& sources, archive::dwc::DwcWriter& writer) {
    ArchiveFile existing(location);
    std::set<std::string> replaced;
    for (const SourceFile& source : sources) replaced.insert(source.memberName);
    const archive::dwc::DwcReader& reader = existing.reader();
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        archive::dwc::MemberHeader member = reader.member(i);
        if (replaced.count(member.name)) continue;
        archive::dwc::RangeSource block = reader.rawBlock(member);
        writer.copy(member, block);
    }
}

std::string joined(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns) text += (text.empty() ? "" : " ") + pattern;
    return text;
}

void printPacked(const archive::dwc::MemberHeader& member) {
    std::printf("Adding   %-12s  %10u -> %10u  %-6s %3d%%\n", member.name.c_str(), member.originalSize, member.compressedSize,
                methodName(member).c_str(), savedPercent(member.originalSize, member.compressedSize));
}

}  // namespace

int runPack(const CommandLine& line, dos::Session& session) {
    Locations locations(session);
    tools::ArchivePath archive = locations.archive(line.archive);
    std::vector<SourceFile> sources = locations.sources(line.names, archive);
    bool moving = line.action == Action::move;
    if (moving) checkDeletable(sources);
    if (archive.exists && tools::isReadOnlyFile(archive.hostPath)) throw ToolError(archive.name + " is read-only");
    if (!tools::directoryTakesNewEntries(archive.hostPath.parent_path()))
        throw ToolError(archive.name + ": access denied (its directory takes no new files)");

    if (sources.empty()) std::printf("No files match %s: no members added to %s\n", joined(line.names).c_str(), archive.name.c_str());

    dos::StagedFile output(archive.hostPath);
    FileArchiveSink sink(output.fd(), archive.name);
    archive::dwc::DwcWriter writer(sink);
    if (archive.exists) carryOver(archive, sources, writer);
    {
        archive::dwc::Effort effort = line.best ? archive::dwc::Effort::best : archive::dwc::Effort::standard;
        ParallelPacker packer(locations, sources, archive.name, archive.hostPath.parent_path(), ParallelPacker::defaultThreads(), effort);
        for (const SourceFile& source : sources) {
            PackedSource packed = packer.next();
            if (lseek(packed.data.get(), 0, SEEK_SET) < 0) tools::throwErrno("seek");
            archive::FileSource data(packed.data.get());
            printPacked(writer.addPacked(source.memberName, packed.modified, packed.packed, data));
        }
    }
    writer.finish(static_cast<std::int64_t>(std::time(nullptr)));
    sink.flush();
    output.commit({.modified = std::nullopt, .durable = true, .mayReplace = true});

    std::size_t count = writer.members().size();
    if (!moving) {
        std::printf("%s holds %zu member%s\n", archive.name.c_str(), count, count == 1 ? "" : "s");
        return kSuccess;
    }
    int status = kSuccess;
    for (const SourceFile& source : sources) {
        std::string problem = locations.deleteSource(source);
        if (problem.empty()) continue;
        printError(source.memberName + " was packed but could not be deleted: " + problem);
        status = kFailure;
    }
    std::printf("Moved %zu file%s into %s\n", sources.size(), sources.size() == 1 ? "" : "s", archive.name.c_str());
    return status;
}

}  // namespace dwc_tool
