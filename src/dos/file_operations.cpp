// The Session calls that change files and directories. DOS attributes are
// applied here, not left to the host, so the answers are the same for root: a
// host entry without owner write permission is read-only, and a host directory
// without it takes no new entries and gives none up.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "dos/session.h"
#include "dos/staged_file.h"
#include "host_attributes.h"
#include "path_resolver.h"
#include "session_state.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

using detail::isReadOnly;

// True when DOS may add entries to, or remove entries from, the directory that
// holds `hostPath`.
bool parentTakesChanges(const fs::path& hostPath) { return detail::takesNewEntries(hostPath.parent_path()); }

bool isRoot(const ResolvedPath& path) { return path.dosPath.size() == 3; }  // "C:\"

bool sameHostEntry(const fs::path& a, const fs::path& b) {
    struct stat first {}, second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Takes a descriptor of a console stream for the caller, out of the range of
// the standard ones so that redirecting them leaves it alone.
Result<int> duplicateStream(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return fromErrno(errno, HostOperation::open);
    return copy;
}

Result<int> openDevice(const std::string& device, OpenMode mode) {
    if (device == "NUL") {
        const int fd = open("/dev/null", (mode == OpenMode::read ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        if (fd < 0) return fromErrno(errno, HostOperation::open);
        return fd;
    }
    if (device == "CON") return duplicateStream(mode == OpenMode::read ? STDIN_FILENO : STDOUT_FILENO);
    if (device == "CLOCK$") return DosError::accessDenied;
    return DosError::driveNotReady;  // no printer, no serial line: as a DOS machine with nothing attached
}

// Opens without blocking on a FIFO or device, then accepts ordinary files only:
// nothing but a file may stand behind a DOS file name.
Result<int> openOrdinaryFile(const fs::path& hostPath, int flags, HostOperation operation) {
    struct stat before {};
    if (stat(hostPath.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return DosError::accessDenied;
    const int fd = open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        return error == EEXIST ? DosError::accessDenied : fromErrno(error, operation);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return DosError::accessDenied;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

DosError Session::makeDirectory(std::string_view path) {
    auto target = resolve(path);
    if (!target) return target.error == DosError::fileNotFound ? DosError::pathNotFound : target.error;
    const ResolvedPath& where = target.value;
    if (where.exists || !where.deviceName.empty()) return DosError::accessDenied;
    if (where.dosPath.size() - 3 > detail::kMaxDirectoryPath) return DosError::pathNotFound;
    if (!parentTakesChanges(where.hostPath)) return DosError::accessDenied;
    if (mkdir(where.hostPath.c_str(), 0777) != 0) return fromErrno(errno, HostOperation::makeDirectory);
    return DosError::none;
}

DosError Session::removeDirectory(std::string_view path) {
    auto target = resolve(path);
    if (!target) return target.error == DosError::fileNotFound ? DosError::pathNotFound : target.error;
    const ResolvedPath& where = target.value;
    if (!where.exists || !where.isDirectory || !where.deviceName.empty()) return DosError::pathNotFound;
    if (isRoot(where)) return DosError::accessDenied;
    const detail::PathResolver resolver(state_->shared);
    for (const detail::DriveState& drive : state_->shared.drives) {
        auto current = resolver.currentDirectory(drive.letter);
        if (current && sameHostEntry(current.value.hostPath, where.hostPath)) return DosError::currentDirectory;
    }
    if (!parentTakesChanges(where.hostPath)) return DosError::accessDenied;
    if (rmdir(where.hostPath.c_str()) != 0) return fromErrno(errno, HostOperation::removeDirectory);
    return DosError::none;
}

DosError Session::deleteFile(std::string_view path) {
    auto target = resolve(path);
    if (!target) return target.error;
    const ResolvedPath& where = target.value;
    if (!where.deviceName.empty() || where.isDirectory) return DosError::accessDenied;
    if (!where.exists) return DosError::fileNotFound;
    if (isReadOnly(where.hostPath) || !parentTakesChanges(where.hostPath)) return DosError::accessDenied;
    if (unlink(where.hostPath.c_str()) != 0) return fromErrno(errno, HostOperation::remove);
    return DosError::none;
}

DosError Session::renameFile(std::string_view from, std::string_view to) {
    auto source = resolve(from);
    if (!source) return source.error;
    auto destination = resolve(to);
    if (!destination) return destination.error;
    const ResolvedPath& a = source.value;
    const ResolvedPath& b = destination.value;
    if (!a.deviceName.empty() || !b.deviceName.empty() || a.isDirectory) return DosError::accessDenied;
    if (!a.exists) return DosError::fileNotFound;
    if (a.drive != b.drive) return DosError::notSameDevice;
    if (b.exists || isReadOnly(a.hostPath)) return DosError::accessDenied;
    if (!parentTakesChanges(a.hostPath) || !parentTakesChanges(b.hostPath)) return DosError::accessDenied;
    // Never replace an entry that appeared since, nor a dangling link.
    if (renameat2(AT_FDCWD, a.hostPath.c_str(), AT_FDCWD, b.hostPath.c_str(), RENAME_NOREPLACE) == 0) {
        return DosError::none;
    }
    if (errno != EINVAL) return fromErrno(errno, HostOperation::rename);
    if (rename(a.hostPath.c_str(), b.hostPath.c_str()) != 0) return fromErrno(errno, HostOperation::rename);
    return DosError::none;  // a file system without no-replace renames
}

Result<int> Session::openFile(std::string_view path, OpenMode mode) {
    auto target = resolve(path);
    if (!target) return target.error;
    const ResolvedPath& where = target.value;
    if (!where.deviceName.empty()) return openDevice(where.deviceName, mode);
    if (where.isDirectory) return DosError::accessDenied;

    if (mode == OpenMode::read) {
        if (!where.exists) return DosError::fileNotFound;
        return openOrdinaryFile(where.hostPath, O_RDONLY, HostOperation::open);
    }
    const int writeFlags = O_WRONLY | (mode == OpenMode::append ? O_APPEND : O_TRUNC);
    if (where.exists) {
        if (isReadOnly(where.hostPath)) return DosError::accessDenied;
        return openOrdinaryFile(where.hostPath, writeFlags, HostOperation::open);
    }
    if (!parentTakesChanges(where.hostPath)) return DosError::accessDenied;
    return openOrdinaryFile(where.hostPath, writeFlags | O_CREAT | O_EXCL, HostOperation::create);
}

bool Session::isSameFile(std::string_view first, std::string_view second) const {
    auto a = resolve(first);
    auto b = resolve(second);
    return a && b && a.value.exists && b.value.exists && a.value.deviceName.empty() && b.value.deviceName.empty() &&
           sameHostEntry(a.value.hostPath, b.value.hostPath);
}

Result<std::unique_ptr<StagedFile>> Session::stageFile(std::string_view path) {
    auto target = resolve(path);
    if (!target) return target.error;
    const ResolvedPath& where = target.value;
    if (!where.deviceName.empty() || where.isDirectory) return DosError::accessDenied;
    if (where.exists && (!detail::isOrdinaryFile(where.hostPath) || isReadOnly(where.hostPath))) {
        return DosError::accessDenied;
    }
    if (!parentTakesChanges(where.hostPath)) return DosError::accessDenied;
    try {
        return std::make_unique<StagedFile>(where.hostPath);
    } catch (const std::system_error& error) {
        return fromErrno(error.code().value(), HostOperation::create);
    }
}

}  // namespace dos
