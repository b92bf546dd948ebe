/*
 * Carries out a drive's file and directory calls on a host directory tree through POSIX calls.
 * Stored names are joined onto the root as they stand, and a failing call's errno becomes a DOS
 * error that depends on the operation attempted. Single lookups and listings share one conversion
 * from struct stat, so they agree on attributes and follow links alike. Opened files own their
 * descriptor, while staged writing is handed to a directory held open. Lookups keep no results
 * between calls.
 */
#include "host_directory_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "dos/staged_file.h"
#include "dos/vocabulary.h"
#include "host_attributes.h"
#include "host_held_directory.h"
#include "open_file.h"
#include "temporary_name.h"

namespace dos::detail {

namespace fs = std::filesystem;

namespace {

// "." and "..", and the programs' own temporary files, which DOS never sees.
bool isUnseen(std::string_view name) {
    return name == "." || name == ".." || name.starts_with(kTemporaryFilePrefix);
}

// Opens without blocking on a FIFO or device, then accepts ordinary files only:
// nothing but a file may stand behind a DOS file name.
Result<File> openOrdinaryFile(const fs::path& hostPath, int flags, HostOperation operation) {
    struct stat before {};
    // Merely opening a device can have effects, so a known non-file is turned away before open().
    // A failed stat is no answer yet: the name may be missing and about to be created, so open()
    // decides.
    if (::stat(hostPath.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return DosError::accessDenied;
    UniqueFd fd(::open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!fd) {
        // Saved at once, before another call can overwrite errno. EEXIST arises when an exclusive
        // create meets a taken name.
        const int error = errno;
        return error == EEXIST ? DosError::accessDenied : fromErrno(error, operation);
    }
    // The name may have come to mean something else since the first check, so the descriptor
    // itself is examined. Only then is O_NONBLOCK, needed just for the opening, taken off again.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return DosError::accessDenied;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return File(std::make_unique<HostOpenFile>(std::move(fd), false));
}

}  // namespace

StoredEntry hostEntryOf(std::string name, const struct stat& info) {
    StoredEntry entry;
    entry.name = std::move(name);
    entry.hidden = entry.name.starts_with('.');
    entry.kind = S_ISREG(info.st_mode) ? EntryKind::file : S_ISDIR(info.st_mode) ? EntryKind::directory : EntryKind::other;
    // Read from the owner's permission bit rather than asked with access(), which would grant root
    // everything: mode 0444 is read-only and 0644 is not, whoever runs the program.
    entry.readOnly = (info.st_mode & S_IWUSR) == 0;
    entry.size = entry.kind == EntryKind::file ? static_cast<std::uint64_t>(info.st_size) : 0;
    entry.modified = static_cast<std::int64_t>(info.st_mtime);
    entry.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return entry;
}

fs::path HostDirectoryStorage::at(const StoredPath& path) const { return fs::path(hostPathText(path)); }

// Built as text: a path's every append (and its making) takes it apart into
// its elements again, which a call that only hands the text to the host need not pay.
std::string HostDirectoryStorage::hostPathText(const StoredPath& path) const {
    // With root "/srv/c", {"WORK", "a.txt"} gives "/srv/c/WORK/a.txt", and {} gives the root
    // unchanged. A root that already ends in a slash, such as "/", gets no second one.
    std::string where = root_.native();
    for (const std::string& name : path) {
        if (where.empty() || where.back() != '/') where += '/';
        where += name;
    }
    return where;
}

Result<StoredEntry> HostDirectoryStorage::stat(const StoredPath& path) const {
    struct stat info {};
    if (::stat(hostPathText(path).c_str(), &info) != 0) return fromErrno(errno, HostOperation::open);
    // The drive's root has no stored name, so its entry carries an empty one.
    return hostEntryOf(path.empty() ? std::string() : path.back(), info);
}

namespace {

// The names a listing holds, the programs' own temporaries left out; closes it.
std::vector<std::string> namesIn(DIR* listing) {
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isUnseen(entry->d_name)) found.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return found;
}

}  // namespace

// opendir() rather than open() and fdopendir(), which asks the descriptor's
// flags and sets them again: two calls fewer for every directory read.
Result<std::vector<std::string>> HostDirectoryStorage::names(const StoredPath& directory) const {
    DIR* listing = ::opendir(hostPathText(directory).c_str());
    if (listing == nullptr) return fromErrno(errno, HostOperation::find);
    return namesIn(listing);
}

Result<std::vector<std::string>> readHostNames(UniqueFd fd) {
    // The descriptor passes to the listing only when fdopendir() succeeds. On failure fd still
    // owns it, so release() must stay below the check; after success, keeping it in fd would close
    // it twice.
    DIR* listing = ::fdopendir(fd.get());
    if (listing == nullptr) return fromErrno(errno, HostOperation::find);
    (void)fd.release();  // closed with the listing
    return namesIn(listing);
}

Result<std::vector<StoredEntry>> HostDirectoryStorage::list(const StoredPath& directory) const {
    auto found = names(directory);
    if (!found) return found.error;
    const fs::path where = at(directory);
    std::vector<StoredEntry> entries;
    entries.reserve(found.value.size());
    for (std::string& name : found.value) {
        struct stat info {};
        // An entry that vanished since the names were read, or a link to nothing, stays in the
        // list with kind other instead of failing the whole listing.
        if (::stat((where / name).c_str(), &info) != 0) {
            StoredEntry unknown;  // kind other
            unknown.hidden = name.starts_with('.');
            unknown.name = std::move(name);
            entries.push_back(std::move(unknown));
            continue;
        }
        entries.push_back(hostEntryOf(std::move(name), info));
    }
    return entries;
}

Result<DirectoryVersion> HostDirectoryStorage::version(const StoredPath& directory) const {
    struct stat info {};
    if (::stat(hostPathText(directory).c_str(), &info) != 0) return fromErrno(errno, HostOperation::find);
    // stat() succeeds for an ordinary file too, which has no names to version.
    if (!S_ISDIR(info.st_mode)) return DosError::pathNotFound;
    // The nanoseconds tell apart changes within one second, and the inode a different directory
    // put at the same path. A directory of exactly 4096 bytes still counts as small.
    return DirectoryVersion{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                            static_cast<std::uint64_t>(info.st_ino), info.st_size <= kSmallDirectoryBytes};
}

bool HostDirectoryStorage::takesNewEntries(const StoredPath& directory) const {
    return detail::takesNewEntries(at(directory));
}

Result<File> HostDirectoryStorage::open(const StoredPath& path, OpenMode mode, bool create) {
    const fs::path where = at(path);
    // Reading never creates, so `create` matters only for the writing modes below.
    if (mode == OpenMode::read) return openOrdinaryFile(where, O_RDONLY, HostOperation::open);
    const int writeFlags = O_WRONLY | (mode == OpenMode::append ? O_APPEND : O_TRUNC);
    // O_EXCL makes the existence test and the creation one step: a name that appears in between is
    // refused, not truncated.
    if (create) return openOrdinaryFile(where, writeFlags | O_CREAT | O_EXCL, HostOperation::create);
    return openOrdinaryFile(where, writeFlags, HostOperation::open);
}

Result<File> HostDirectoryStorage::scratch(const StoredPath& directory) { return anonymousHostFile(at(directory)); }

Result<std::unique_ptr<StagedFile>> HostDirectoryStorage::stage(const StoredPath& path, const std::string& shownPath) {
    // The path must have at least one element: its last is the new file's name, the rest its
    // directory.
    StoredPath directory = path;
    directory.pop_back();
    const std::shared_ptr<HeldDirectory> held = hold(directory);
    if (!held) return fromErrno(errno, HostOperation::create);
    return held->stage(path.back(), shownPath);
}

std::shared_ptr<HeldDirectory> HostDirectoryStorage::hold(const StoredPath& directory) {
    return HostHeldDirectory::open(at(directory));
}

DosError HostDirectoryStorage::makeDirectory(const StoredPath& path) {
    if (::mkdir(hostPathText(path).c_str(), 0777) != 0) return fromErrno(errno, HostOperation::makeDirectory);
    return DosError::none;
}

DosError HostDirectoryStorage::removeDirectory(const StoredPath& path) {
    // rmdir() itself refuses a directory that still has entries, so no emptiness test is needed
    // here.
    if (::rmdir(hostPathText(path).c_str()) != 0) return fromErrno(errno, HostOperation::removeDirectory);
    return DosError::none;
}

DosError HostDirectoryStorage::remove(const StoredPath& path) {
    // Removes the name only: for a link, its target stays.
    if (::unlink(hostPathText(path).c_str()) != 0) return fromErrno(errno, HostOperation::remove);
    return DosError::none;
}

DosError HostDirectoryStorage::rename(const StoredPath& from, const StoredPath& to) {
    const fs::path a = at(from);
    const fs::path b = at(to);
    // Never replace an entry that appeared since, nor a dangling link.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return DosError::none;
    // Only EINVAL leads on to the hard link; other errors, such as a taken target name, are final.
    // If link() then fails, the old name is still in place. The old name goes only after the new
    // one exists, so the file is never without a name.
    if (errno != EINVAL) return fromErrno(errno, HostOperation::rename);
    // A file system without no-replace renames: a hard link refuses an existing name too.
    if (::link(a.c_str(), b.c_str()) != 0) return fromErrno(errno, HostOperation::rename);
    ::unlink(a.c_str());
    return DosError::none;
}

Result<std::uint64_t> HostDirectoryStorage::freeBytes() const {
    struct statvfs info {};
    if (::statvfs(root_.c_str(), &info) != 0) return fromErrno(errno, HostOperation::find);
    // Counts the blocks open to unprivileged users, not the reserve kept for root. The cast comes
    // before the product so that it is worked out in 64 bits: 1000 blocks of 4096 bytes give
    // 4096000.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

Result<std::size_t> HostDirectoryStorage::countHidden(const StoredPath& directory, std::string_view prefix) const {
    DIR* listing = ::opendir(hostPathText(directory).c_str());
    if (listing == nullptr) return fromErrno(errno, HostOperation::find);
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(listing)) {
        // Compares raw names, without the filter names() applies, so temporary files can be
        // counted here.
        if (std::string_view(entry->d_name).starts_with(prefix)) ++count;
    }
    ::closedir(listing);
    return count;
}

Result<File> anonymousHostFile(const fs::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd) {
        // These three errors are how a kernel or file system without O_TMPFILE answers. Others,
        // such as a missing directory or a lack of permission, would defeat a named file too and
        // are reported.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fromErrno(errno, HostOperation::create);
        // Hidden from DOS, and counted among the programs' own temporary files should a kill leave it.
        const fs::path name = directory / temporaryFileName("scratch", "");
        // The name is unlinked as soon as the file is open; the open descriptor keeps the contents
        // until it is closed.
        fd.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd) return fromErrno(errno, HostOperation::create);
        ::unlink(name.c_str());
    }
    return File(std::make_unique<HostOpenFile>(std::move(fd), false));
}

fs::path hostTemporaryDirectory() {
    const char* directory = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR gives "/tmp": "/var/tmp" is taken, "tmp" is not, as its
    // meaning would shift with the working directory.
    return directory != nullptr && directory[0] == '/' ? fs::path(directory) : fs::path("/tmp");
}

}  // namespace dos::detail
