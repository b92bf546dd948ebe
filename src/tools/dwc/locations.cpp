#include "tools/dwc/locations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "dos/dos_name.h"
#include "tools/common/host_file.h"

namespace dwc_tool {

namespace fs = std::filesystem;

namespace {

std::string reason(dos::DosError error) { return dos::describe(error); }

// The DOS directory part of a pattern ("C:\ARCS\" of "C:\ARCS\*.ARC"), as a path the DOS layer resolves.
std::string directoryPart(const std::string& pattern) {
    std::size_t end = pattern.find_last_of("\\/:");
    if (end == std::string::npos) return ".";
    if (pattern[end] == ':') return pattern.substr(0, end + 1);
    return end == 0 || pattern[end - 1] == ':' ? pattern.substr(0, end + 1) : pattern.substr(0, end);
}

bool isWildcardPattern(const std::string& pattern) {
    const std::size_t nameStart = pattern.find_last_of("\\/:") + 1;
    return pattern.find_first_of("*?", nameStart) != std::string::npos;
}

std::string joinDos(const std::string& directory, const std::string& name) {
    return directory.back() == '\\' ? directory + name : directory + "\\" + name;
}

}  // namespace

tools::ArchivePath Locations::archive(const std::string& name) const {
    return tools::locateArchive(session_, name, {.defaultExtension = ".DWC", .hostFileAsGiven = false});
}

void Locations::addDosMatches(const std::string& pattern, std::vector<SourceFile>& found) const {
    auto entries = session_.find(pattern, false);
    if (entries.error == dos::DosError::noMoreFiles) {
        // A wildcard that matches nothing adds nothing; a missing file named
        // outright is an error, never silently left out.
        if (isWildcardPattern(pattern)) return;
        throw ToolError(pattern + ": file not found");
    }
    if (!entries) throw ToolError(pattern + ": " + reason(entries.error));
    auto directory = session_.resolve(directoryPart(pattern));
    if (!directory) throw ToolError(pattern + ": " + reason(directory.error));
    for (const dos::DirectoryEntry& entry : entries.value) {
        found.push_back({entry.dosName, entry.hostPath, joinDos(directory.value.dosPath, entry.dosName)});
    }
}

std::vector<SourceFile> Locations::sources(const std::vector<std::string>& patterns, const tools::ArchivePath& archive) const {
    std::vector<SourceFile> matched;
    for (const std::string& pattern : patterns) {
        if (tools::isHostPath(session_, pattern)) {
            fs::path path = fs::absolute(pattern);
            struct stat info {};
            if (stat(path.c_str(), &info) != 0) throw ToolError(pattern + ": " + std::strerror(errno));
            if (!S_ISREG(info.st_mode)) throw ToolError(pattern + ": not an ordinary file");
            matched.push_back({dos::shortNameOf(path.filename().string()), path, std::nullopt});
        } else {
            addDosMatches(pattern, matched);
        }
    }
    std::vector<SourceFile> sources;
    std::set<std::string> names;
    std::set<tools::FileIdentity> seen;
    if (auto identity = archive.exists ? tools::identityOf(archive.hostPath) : std::nullopt) seen.insert(*identity);   // never into itself
    for (SourceFile& source : matched) {
        auto identity = tools::identityOf(source.hostPath);
        if (identity && !seen.insert(*identity).second) continue;
        if (!names.insert(source.memberName).second) throw ToolError("two files would both be stored as " + source.memberName);
        sources.push_back(std::move(source));
    }
    return sources;
}

int Locations::openSource(const SourceFile& source) const {
    // Reading needs no DOS attribute check, so the host file that the DOS
    // layer found is opened directly: no second lookup, and safe from any thread.
    auto fd = tools::openOrdinaryFile(source.hostPath);
    if (!fd) throw ToolError(source.memberName + ": " + reason(fd.error));
    return fd.value;
}

std::string Locations::deleteSource(const SourceFile& source) const {
    if (source.dosPath) {
        dos::DosError error = session_.deleteFile(*source.dosPath);
        return error == dos::DosError::none ? "" : reason(error);
    }
    if (tools::isReadOnlyFile(source.hostPath) || !tools::directoryTakesNewEntries(source.hostPath.parent_path())) return reason(dos::DosError::accessDenied);
    if (unlink(source.hostPath.c_str()) != 0) return std::strerror(errno);
    return "";
}

}  // namespace dwc_tool
