#include "tools/dwc/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace dwc_tool {

namespace {

std::uint64_t sizeOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) tools::throwErrno("stat");
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

FileRandomAccess::FileRandomAccess(int fd) : fd_(fd), size_(sizeOf(fd)) {}

std::size_t FileRandomAccess::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    for (;;) {
        ssize_t count = pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) tools::throwErrno("read");
    }
}

void FileArchiveSink::write(std::span<const std::uint8_t> bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) {
        flush();
        if (bytes.size() >= kBufferSize) {
            writeAll(bytes);
            flushed_ += bytes.size();
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FileArchiveSink::flush() {
    writeAll(buffer_);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void FileArchiveSink::writeAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t count = ::write(fd_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            tools::throwErrno(label_ + ": write");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
}

void FileArchiveSink::truncate(std::uint64_t position) {
    flush();
    if (ftruncate(fd_, static_cast<off_t>(position)) != 0) tools::throwErrno(label_ + ": truncate");
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) tools::throwErrno(label_ + ": seek");
    flushed_ = position;
}

FileMemberInput::FileMemberInput(int fd, std::string label) : fd_(fd), label_(std::move(label)), size_(sizeOf(fd)) {}

archive::ByteSource& FileMemberInput::restart() {
    if (lseek(fd_, 0, SEEK_SET) < 0) tools::throwErrno(label_ + ": seek");
    source_.emplace(fd_);
    return *this;
}

std::size_t FileMemberInput::read(std::span<std::uint8_t> buffer) {
    try {
        return source_->read(buffer);
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), label_ + ": read");
    }
}

tools::UniqueFd anonymousFileIn(const std::filesystem::path& directory) {
    tools::UniqueFd fd(open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.get() >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) tools::throwErrno("temporary file in " + directory.string());
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = directory / (".kavren-dwc-spill-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fd = tools::UniqueFd(open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) tools::throwErrno("temporary file in " + directory.string());
    unlink(name.c_str());
    return fd;
}

}  // namespace dwc_tool
