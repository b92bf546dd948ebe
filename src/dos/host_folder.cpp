/*
 * Reads a host folder's names, looks at each one, and passes them all together through the DOS
 * naming code, because an alias can depend on the other names present. A failure on the folder
 * itself ends the reading with `problem` set; a failure on one entry only changes that entry's
 * kind. The result keeps the raw names too, which hostNameIn needs for a file that does not exist
 * yet.
 */
#include "dos/host_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "detail/directory_names.h"
#include "detail/host_directory_storage.h"

namespace dos {

HostFolder readHostFolder(std::string_view hostPath) {
    HostFolder folder;
    const std::string path(hostPath);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0) {
        // Read before the stat below, which may overwrite errno. That stat needs no read
        // permission on the folder itself, so an unreadable directory still counts as a folder.
        folder.problem = std::strerror(errno);
        folder.isFolder = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return folder;
    }
    folder.isFolder = true;
    folder.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    // The listing takes over the descriptor it is given, and `fd` is still needed for the fstatat
    // calls.
    UniqueFd listed(::dup(fd.get()));
    if (!listed) {
        folder.problem = std::strerror(errno);
        return folder;
    }
    // Cleared so that a failure which sets no errno is told apart and reported as EIO, not as an
    // older error.
    errno = 0;
    Result<std::vector<std::string>> names = detail::readHostNames(std::move(listed));
    if (!names) {
        folder.problem = std::strerror(errno != 0 ? errno : EIO);
        return folder;
    }
    folder.names = std::move(names.value);

    std::vector<detail::StoredEntry> stored;
    std::vector<std::string> links;
    for (const std::string& name : folder.names) {
        struct stat entry {};
        if (::fstatat(fd.get(), name.c_str(), &entry, 0) != 0) {
            // A broken link is no entry DOS lists, but its name takes part in the naming.
            stored.push_back({.name = name, .kind = detail::EntryKind::other, .hidden = name.starts_with('.')});
            continue;
        }
        stored.push_back(detail::hostEntryOf(name, entry));
        struct stat own {};
        // The first fstatat followed links, so only a second look without following shows that a
        // directory was reached through one.
        if (S_ISDIR(entry.st_mode) && ::fstatat(fd.get(), name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
            links.push_back(name);
    }
    for (DirectoryEntry& entry : detail::entriesUnderDosNames(std::move(stored))) {
        HostFolderEntry found{std::move(entry), false};
        for (const std::string& link : links) found.linkToDirectory = found.linkToDirectory || link == found.entry.longName;
        folder.entries.push_back(std::move(found));
    }
    return folder;
}

std::string hostNameIn(const HostFolder& folder, std::string_view dosName) {
    for (const HostFolderEntry& found : folder.entries)
        if (found.entry.dosName == dosName) return found.entry.longName;
    return detail::DirectoryNames(folder.names).newFileName(dosName);
}

}  // namespace dos
