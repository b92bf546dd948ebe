/*
 * Carries out the operations of an open host file as POSIX calls on one descriptor and turns a
 * failing errno into a DOS error. Calls that a signal interrupts while reading or writing are made
 * again. What a device cannot do is treated apart: truncate, sync, setting the time and a refused
 * seek pass as done, while a positioned read is refused. Closing ends the use of an owned
 * descriptor and leaves a borrowed one open for its owner.
 */
#include "open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace dos::detail {

// A used-up quota and a file grown past its size limit count as no room, just as a full disk does.
bool isNoRoomError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Makes one successful read, so the count may be smaller than the buffer; 0 means the end of the
// file.
Result<std::size_t> HostOpenFile::read(std::span<std::uint8_t> buffer) {
    while (true) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) return fromErrno(errno, HostOperation::read);
    }
}

// Leaves the file position where it is, since pread takes its own offset. It goes on until the
// buffer is full, so a short count means the file ended.
Result<std::size_t> HostOpenFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    if (device_) return DosError::invalidFunction;
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return fromErrno(errno, HostOperation::read);
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

// `diskFull` is assigned only on failure; after success it still holds what the caller put there.
DosError HostOpenFile::write(std::span<const std::uint8_t> bytes, bool& diskFull) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            diskFull = isNoRoomError(errno);
            // A handle opened to read takes no writes: DOS says access denied.
            return errno == EBADF ? DosError::accessDenied : fromErrno(errno, HostOperation::write);
        }
        // The system may take part of the bytes: 300 taken of 1000 leaves 700 for the next turn.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return DosError::none;
}

Result<std::uint64_t> HostOpenFile::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return fromErrno(errno, HostOperation::read);
    return static_cast<std::uint64_t>(info.st_size);
}

DosError HostOpenFile::seek(std::uint64_t position) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return device_ ? DosError::none : DosError::seekError;
    return DosError::none;
}

DosError HostOpenFile::truncate(std::uint64_t size) {
    if (device_) return DosError::none;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return fromErrno(errno, HostOperation::write);
    return DosError::none;
}

DosError HostOpenFile::sync() {
    if (device_) return DosError::none;
    if (::fsync(fd_) != 0) return fromErrno(errno, HostOperation::write);
    return DosError::none;
}

DosError HostOpenFile::setModified(std::int64_t secondsSinceEpoch) {
    if (device_) return DosError::none;
    const timespec times[2] = {{static_cast<time_t>(secondsSinceEpoch), 0}, {static_cast<time_t>(secondsSinceEpoch), 0}};
    if (::futimens(fd_, times) != 0) return fromErrno(errno, HostOperation::write);
    return DosError::none;
}

std::optional<FileIdentity> HostOpenFile::identity() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    // Device and inode together tell one file from another, whatever name it was opened by.
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

DosError HostOpenFile::close() {
    if (!owned_) return DosError::none;
    // Cleared before the close, because the system may hand the same number to the next file
    // opened.
    fd_ = -1;
    if (!owned_.close() && errno != EINTR) return fromErrno(errno, HostOperation::write);
    return DosError::none;
}

int FileAccess::descriptor(const File& file) { return file.body_ ? file.body_->descriptor() : -1; }

}  // namespace dos::detail
