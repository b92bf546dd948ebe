// x and e: extract members into the current directory.
//
// Only a plain, valid 8.3 name is written (no drive, no directory, no "..",
// no device, no wildcard), and only into the current directory. Each member
// is decoded into a hidden temporary file beside its target and renamed into
// place after its CRC and size have checked out, so a damaged member never
// leaves a file behind. What stands under a member's name is replaced as the
// unpacker would (tools/common/write_refusal.h): an existing file only with
// the o option, the archive being read never.

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "archive/io/file_stream.h"
#include "dos/member_name_rule.h"
#include "dos/staged_file.h"
#include "tools/common/host_file.h"
#include "tools/common/member_name.h"
#include "tools/common/write_refusal.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"

namespace dwc_tool {

namespace {

// What the current directory holds, listed once: each member's target is
// looked up here instead of by a search of the directory for every member.
// New files take their DOS name in the host directory.
class CurrentDirectory {
public:
    explicit CurrentDirectory(dos::Session& session) : hostPath_(session.hostCurrentDirectory()) {
        auto entries = session.find("*.*", true);
        if (!entries && entries.error != dos::DosError::noMoreFiles) throw ToolError("current directory: " + dos::describe(entries.error));
        for (dos::DirectoryEntry& entry : entries.value) {
            if (entry.dosName != "." && entry.dosName != "..") entries_[entry.dosName] = std::move(entry);
        }
    }

    // The entry of that DOS name, or nullptr.
    const dos::DirectoryEntry* find(const std::string& dosName) const {
        auto found = entries_.find(dosName);
        return found == entries_.end() ? nullptr : &found->second;
    }
    std::filesystem::path hostPathFor(const std::string& dosName) const {
        const dos::DirectoryEntry* existing = find(dosName);
        return existing ? existing->hostPath : hostPath_ / dosName;
    }
    const std::filesystem::path& hostPath() const { return hostPath_; }
    void added(const std::string& dosName) {
        entries_[dosName] = dos::DirectoryEntry{dosName, hostPath_ / dosName};
        written_.insert(dosName);
    }
    bool wroteItself(const std::string& dosName) const { return written_.count(dosName) > 0; }

private:
    std::filesystem::path hostPath_;
    std::map<std::string, dos::DirectoryEntry> entries_;
    std::set<std::string> written_;  // put in place by this extraction
};

tools::WriteTarget writeTargetOf(const CurrentDirectory& directory, const std::string& dosName) {
    const dos::DirectoryEntry* existing = directory.find(dosName);
    if (existing == nullptr) return {};
    return {.exists = true,
            .isDirectoryOrDevice = existing->isDirectory,
            .readOnly = existing->readOnly,
            .identity = tools::identityOf(existing->hostPath),
            .writtenThisRun = directory.wroteItself(dosName)};
}

// Extracts one member; returns "" or why it was not extracted.
std::string extractMember(const ArchiveFile& archive, const archive::dwc::MemberHeader& member, CurrentDirectory& directory,
                          bool overwrite) {
    const archive::dwc::DwcReader& reader = archive.reader();
    dos::NameCheck name = dos::checkMemberName(member.name);
    if (!name.dosName) return "refused: " + name.reason;
    if (member.pathSize > 0) return "refused: stored with a directory path (" + reader.path(member) + ")";
    const std::string& dosName = *name.dosName;
    const tools::WriteTarget there = writeTargetOf(directory, dosName);
    const tools::WriteContext context{.archive = archive.identity(), .overwrite = overwrite,
                                      .directoryTakesNewEntries = tools::directoryTakesNewEntries(directory.hostPath())};
    if (auto refusal = tools::refusalToWrite(there, context)) return *refusal;
    std::filesystem::path target = directory.hostPathFor(dosName);
    dos::StagedFile output(target);
    archive::FileSink sink(output.fd());
    reader.extract(member, sink);
    sink.flush();
    output.commit({.modified = static_cast<std::time_t>(member.modified), .durable = true,
                   .mayReplace = overwrite || there.writtenThisRun});
    directory.added(dosName);
    return "";
}

}  // namespace

int runExtract(const CommandLine& line, dos::Session& session) {
    Locations locations(session);
    ArchiveFile archive(locations.archive(line.archive));
    const archive::dwc::DwcReader& reader = archive.reader();
    CurrentDirectory directory(session);
    const tools::MemberSelection selection(line.names);
    std::uint32_t failed = 0, extracted = 0;
    bool anySelected = false;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        std::string name, problem;
        try {
            archive::dwc::MemberHeader member = reader.member(i);
            name = dos::printableName(member.name);
            if (!selection.selects(member.name)) continue;
            anySelected = true;
            problem = extractMember(archive, member, directory, line.overwrite);
        } catch (const std::exception& error) {
            problem = error.what();
        }
        if (problem.empty()) {
            std::printf("Extracting %-12s  OK\n", name.c_str());
            ++extracted;
        } else {
            anySelected = true;
            std::printf("Extracting %-12s  %s\n", name.c_str(), dos::printableName(problem).c_str());   // it may quote a stored name
            ++failed;
        }
    }
    if (!anySelected && !selection.selectsAll()) throw ToolError(archive.name() + ": no members matched");
    if (failed > 0) {
        printError(archive.name() + ": " + std::to_string(failed) + " of " + std::to_string(failed + extracted) + " members not extracted");
        return kFailure;
    }
    return kSuccess;
}

}  // namespace dwc_tool
