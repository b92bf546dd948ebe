// Session::find: DOS's find-first/find-next over a drive's storage, the
// count of what it never finds (the programs' own temporary files), and the
// translation of host paths into DOS paths.

#include "detail/directory_names.h"
#include "detail/path_resolver.h"
#include "detail/session_state.h"
#include "dos/dos_name.h"
#include "dos/session.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// The "." or ".." entry of a subdirectory, describing the directory `stored`.
DirectoryEntry dotEntry(std::string name, const detail::DriveStorage& storage, const detail::StoredPath& stored) {
    DirectoryEntry entry;
    entry.dosName = name;
    entry.longName = std::move(name);
    entry.isDirectory = true;
    // A failed stat does not drop the entry: it is returned with readOnly and modified at their
    // defaults.
    if (auto info = storage.stat(stored)) {
        entry.readOnly = info.value.readOnly;
        entry.modified = info.value.modified;
    }
    return entry;
}

// A name without wildcards shows one entry at most: the one the directory
// cache finds under it, looked at alone, so that searching for one file of
// a big directory does not read every entry of it.
bool namesOneEntry(std::string_view name) {
    return name.find_first_of("*?") == std::string_view::npos && name != "." && name != "..";
}

Result<std::vector<DirectoryEntry>> findNamed(const detail::PathResolver& resolver, const detail::DirectoryPlace& directory,
                                              std::string_view name, bool includeDirectories, bool includeHidden) {
    const std::optional<std::string> dosName = foldName(name);
    if (!dosName || isDeviceName(name)) return DosError::noMoreFiles;  // devices are never found
    auto stored = resolver.cache().storedNameOf(resolver.storage(directory.drive), directory.drive, directory.stored, *dosName,
                                                directory.version, directory.held.get());
    if (!stored) return DosError::pathNotFound;
    if (!stored.value) return DosError::noMoreFiles;
    detail::Location location = resolver.locateIn(directory, *stored.value, *dosName);
    if (!location.entryRead || location.entry.kind == detail::EntryKind::other) return DosError::noMoreFiles;
    DirectoryEntry entry = detail::entryUnderDosName(std::move(location.entry), *dosName);
    if ((entry.hidden && !includeHidden) || (entry.isDirectory && !includeDirectories)) return DosError::noMoreFiles;
    return std::vector<DirectoryEntry>{std::move(entry)};
}

}  // namespace

Result<std::vector<DirectoryEntry>> Session::find(std::string_view pattern, bool includeDirectories, bool includeHidden) const {
    const detail::PathResolver resolver = state_->resolver();
    auto split = resolver.split(pattern);
    if (!split) return split.error;
    const detail::DirectoryPlace& directory = split.value.directory;
    const detail::DriveStorage& storage = resolver.storage(directory.drive);
    if (split.value.lastElement && namesOneEntry(*split.value.lastElement))
        return findNamed(resolver, directory, *split.value.lastElement, includeDirectories, includeHidden);
    // A path that names a directory ("C:\WORK\", "..") searches all of it.
    const NamePattern names(split.value.lastElement.value_or("*.*"));

    auto stored = storage.list(directory.stored);
    if (!stored) return DosError::pathNotFound;
    std::vector<DirectoryEntry> listing = detail::entriesUnderDosNames(std::move(stored.value));

    std::vector<DirectoryEntry> found;
    if (includeDirectories && !directory.elements.empty()) {
        detail::StoredPath parent = directory.stored;
        parent.pop_back();
        if (names.matches(".")) found.push_back(dotEntry(".", storage, directory.stored));
        if (names.matches("..")) found.push_back(dotEntry("..", storage, parent));
    }
    for (DirectoryEntry& entry : listing) {
        if (entry.hidden && !includeHidden) continue;
        if ((includeDirectories || !entry.isDirectory) && names.matches(entry.dosName)) found.push_back(std::move(entry));
    }
    if (found.empty()) return DosError::noMoreFiles;
    return found;
}

Result<std::size_t> Session::countTemporaryFiles(std::string_view directory) const {
    auto place = state_->resolver().locate(directory);
    // The argument names a directory, so a missing last element counts as a missing path; other
    // errors pass unchanged.
    if (!place) return place.error == DosError::fileNotFound ? DosError::pathNotFound : place.error;
    if (!place.value.resolved.exists || !place.value.resolved.isDirectory || place.value.storage == nullptr) {
        return DosError::pathNotFound;
    }
    return place.value.storage->countHidden(place.value.stored, kTemporaryFilePrefix);
}

Result<HostPathInDos> Session::locateHostPath(std::string_view hostPath) const {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(hostPath), error).lexically_normal();
    if (error) return DosError::pathNotFound;
    fs::path directory = absolute.parent_path();
    std::string name = absolute.filename().string();
    // For "/work/dir/" parent_path is "/work/dir", so name becomes "dir" and directory "/work".
    // For "/" name stays empty, which the later test for a root relies on.
    if (name.empty()) {  // "dir/" or the root: the directory itself
        name = directory.filename().string();
        directory = directory.parent_path();
    }
    // Symbolic links are resolved in the directory part only, so a link in the last place is
    // looked up under its own name.
    const fs::path canonicalDirectory = fs::weakly_canonical(directory, error);
    if (error) return DosError::pathNotFound;
    const detail::PathResolver resolver = state_->resolver();
    const auto place = detail::locateHostDirectory(state_->shared, *state_->drives, canonicalDirectory);
    if (!place) return DosError::pathNotFound;

    HostPathInDos found;
    found.directory = place->dosPath();
    if (name.empty()) {  // a root of the host: its drive's root when a drive holds it
        found.dosPath = found.directory;
        found.exists = true;
        return found;
    }
    found.longName = name;
    const detail::DriveStorage& storage = resolver.storage(place->drive);
    auto dosName = resolver.cache().dosNameOf(storage, place->drive, place->stored, name);
    if (dosName && dosName.value) {
        found.dosPath = place->dosPathOf(*dosName.value);
        found.exists = true;
    } else if (isValidFileName(name)) {
        // A name the lookup gave nothing for still gets the DOS path it would have, provided it is
        // a valid DOS name; exists is not set. The test above is what allows foldName's result to
        // be dereferenced unchecked.
        found.dosPath = place->dosPathOf(*foldName(name));
    }
    return found;
}

}  // namespace dos
