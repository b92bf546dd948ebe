// Session::find: DOS's find-first/find-next over a host directory, and the
// count of what it never finds, the programs' own temporary files.

#include <sys/stat.h>

#include "dos/dos_name.h"
#include "dos/session.h"
#include "path_resolver.h"
#include "session_state.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// The "." or ".." entry of a subdirectory, describing `hostDirectory`.
DirectoryEntry dotEntry(std::string name, const fs::path& hostDirectory) {
    DirectoryEntry entry;
    entry.dosName = std::move(name);
    entry.hostPath = hostDirectory;
    entry.isDirectory = true;
    struct stat info {};
    if (stat(hostDirectory.c_str(), &info) == 0) {
        entry.readOnly = (info.st_mode & S_IWUSR) == 0;
        entry.modified = static_cast<std::int64_t>(info.st_mtime);
    }
    return entry;
}

}  // namespace

Result<std::vector<DirectoryEntry>> Session::find(std::string_view pattern, bool includeDirectories) const {
    auto split = detail::PathResolver(state_->shared).split(pattern);
    if (!split) return split.error;
    const detail::DirectoryPlace& directory = split.value.directory;
    // A path that names a directory ("C:\WORK\", "..") searches all of it.
    const NamePattern names(split.value.lastElement.value_or("*.*"));

    auto listing = listHostDirectory(directory.hostPath);
    if (!listing) return DosError::pathNotFound;

    std::vector<DirectoryEntry> found;
    if (includeDirectories && !directory.elements.empty()) {
        if (names.matches(".")) found.push_back(dotEntry(".", directory.hostPath));
        if (names.matches("..")) found.push_back(dotEntry("..", directory.hostPath.parent_path()));
    }
    for (DirectoryEntry& entry : listing.value) {
        if ((includeDirectories || !entry.isDirectory) && names.matches(entry.dosName)) found.push_back(std::move(entry));
    }
    if (found.empty()) return DosError::noMoreFiles;
    return found;
}

Result<std::size_t> Session::countTemporaryFiles(std::string_view directory) const {
    auto place = detail::PathResolver(state_->shared).resolve(directory);
    if (!place) return place.error == DosError::fileNotFound ? DosError::pathNotFound : place.error;
    if (!place.value.exists || !place.value.isDirectory) return DosError::pathNotFound;
    std::error_code error;
    std::size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(place.value.hostPath, error)) {
        if (entry.path().filename().native().starts_with(kTemporaryFilePrefix)) ++count;
    }
    if (error) return fromErrno(error.value(), HostOperation::find);
    return count;
}

}  // namespace dos
