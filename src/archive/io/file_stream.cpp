/*
 * Moves bytes between the codecs and POSIX file descriptors, with errno turned into
 * std::system_error. The source and the sink each go through a buffer, which large pieces bypass
 * once it is empty, while FileRandomAccess reads straight into the caller's memory. Reads and
 * writes interrupted by a signal are repeated, so callers never see EINTR.
 */
#include "archive/io/file_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace archive {

namespace {

[[noreturn]] void throwErrnoFor(const std::string& label, const char* what) {
    throw std::system_error(errno, std::generic_category(), label.empty() ? what : label + ": " + what);
}

std::uint64_t sizeOf(int fd, const std::string& label) {
    struct stat info {};
    if (fstat(fd, &info) != 0) throwErrnoFor(label, "stat");
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

std::size_t FileSource::read(std::span<std::uint8_t> out) {
    if (out.empty()) return 0;
    if (begin_ == end_) {
        // Large requests bypass the buffer.
        if (out.size() >= buffer_.size()) {
            for (;;) {
                // EINTR means the signal came before any byte was read, so asking again loses
                // nothing. A count of 0 is the end of the file.
                ssize_t count = ::read(fd_, out.data(), out.size());
                if (count >= 0) return static_cast<std::size_t>(count);
                if (errno != EINTR) throwErrnoFor(label_, "read");
            }
        }
        ssize_t count;
        do count = ::read(fd_, buffer_.data(), buffer_.size());
        while (count < 0 && errno == EINTR);
        if (count < 0) throwErrnoFor(label_, "read");
        begin_ = 0;
        end_ = static_cast<std::size_t>(count);
        // Both indexes are now 0, so the buffer still counts as used up and a later call asks the
        // file again.
        if (end_ == 0) return 0;
    }
    std::size_t count = std::min(out.size(), end_ - begin_);
    std::memcpy(out.data(), buffer_.data() + begin_, count);
    begin_ += count;
    return count;
}

FileSink::~FileSink() {
    try {
        flush();
    } catch (...) {
        // A caller that cares about write errors flushes first.
    }
}

void FileSink::write(std::span<const std::uint8_t> bytes) {
    if (buffer_.size() + bytes.size() > buffer_.capacity()) {
        flush();
        // Reached only with an empty buffer, so writing directly keeps the order and saves a copy.
        // A smaller piece now fits, and the insert below needs no reallocation.
        if (bytes.size() >= buffer_.capacity()) {
            writeAll(bytes.data(), bytes.size());
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FileSink::flush() {
    if (buffer_.empty()) return;
    writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void FileSink::writeAll(const std::uint8_t* data, std::size_t size) {
    // The system may take only part of the bytes: if it takes 600 of 1000, the next round sends
    // the other 400.
    while (size > 0) {
        ssize_t count = ::write(fd_, data, size);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwErrnoFor(label_, "write");
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
}

// sizeOf() reads label_, so label_ must stay declared before size_: members are initialised in the
// order of their declaration.
FileRandomAccess::FileRandomAccess(int fd, std::string label) : fd_(fd), label_(std::move(label)), size_(sizeOf(fd, label_)) {}

std::size_t FileRandomAccess::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    for (;;) {
        // pread leaves the descriptor's own position alone, so these reads do not disturb a
        // sequential reader of the same descriptor. A short count is returned as it is;
        // readExactlyAt() asks again for the rest.
        ssize_t count = pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) throwErrnoFor(label_, "read");
    }
}

}  // namespace archive
