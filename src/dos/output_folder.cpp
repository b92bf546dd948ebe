/*
 * Turns host paths into absolute text and asks the host about them one folder at a time, handing a
 * failed system call back as strerror text. The lookup climbs from the full path towards the root,
 * the creation goes down from the root, and both start from the same normalized text.
 */
#include "dos/output_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dos/unique_fd.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

FileIdentity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::string absoluteHostPathText(std::string_view hostPath) {
    std::string path = fs::absolute(fs::path(std::string(hostPath))).lexically_normal().string();
    // Normalizing keeps a trailing slash, and the parent_path of "/a/b/" is "/a/b", a wasted step
    // up. The root "/" stays whole.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

FolderPlace placeOfFolder(std::string_view hostPath) {
    FolderPlace place;
    fs::path path(absoluteHostPathText(hostPath));
    for (bool itself = true;; itself = false) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                place.blocked = std::strerror(ENOTDIR);
                return place;
            }
            place.exists = itself;
            place.nearest = identityOf(info);
            return place;
        }
        // With only /srv there, /srv/a/b fails twice with ENOENT and ends at /srv with `exists`
        // false. The root is its own parent, which stops the climb.
        if (errno != ENOENT || path == path.parent_path()) {
            place.blocked = std::strerror(errno);
            return place;
        }
        path = path.parent_path();
    }
}

std::optional<std::string> makeHostFolders(std::string_view hostPath) {
    const fs::path path(absoluteHostPathText(hostPath));
    fs::path made;
    for (const fs::path& element : path) {
        made /= element;
        if (::mkdir(made.c_str(), 0777) == 0) continue;
        // Kept now, since the stat below can overwrite errno.
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && ::stat(made.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) continue;
            return std::strerror(ENOTDIR);
        }
        return std::strerror(error);
    }
    return std::nullopt;
}

std::optional<std::string> renameInHostFolder(std::string_view folder, std::string_view from, std::string_view to) {
    const std::string path(folder);
    const UniqueFd held(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held) return std::strerror(errno);
    const std::string source(from);
    const std::string destination(to);
    // The flag makes the check for a taken name and the rename a single step on the host.
    if (::renameat2(held.get(), source.c_str(), held.get(), destination.c_str(), RENAME_NOREPLACE) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

}  // namespace dos
