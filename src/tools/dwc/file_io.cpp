#include "tools/dwc/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "dos/session.h"

namespace dwc_tool {

namespace {

std::uint64_t sizeOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) tools::throwErrno("stat");
    return static_cast<std::uint64_t>(info.st_size);
}

constexpr std::size_t kReadBuffer = 1 << 16;

}  // namespace

void FileArchiveSink::write(std::span<const std::uint8_t> bytes) {
    sink_.write(bytes);
    position_ += bytes.size();
}

void FileArchiveSink::truncate(std::uint64_t position) {
    sink_.flush();
    if (ftruncate(fd_, static_cast<off_t>(position)) != 0) tools::throwErrno(label_ + ": truncate");
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) tools::throwErrno(label_ + ": seek");
    position_ = position;
}

FileMemberInput::FileMemberInput(int fd, std::string label) : fd_(fd), label_(std::move(label)), size_(sizeOf(fd)) {}

archive::ByteSource& FileMemberInput::restart() {
    if (lseek(fd_, 0, SEEK_SET) < 0) tools::throwErrno(label_ + ": seek");
    return source_.emplace(fd_, kReadBuffer, label_);
}

tools::UniqueFd anonymousFileIn(const std::filesystem::path& directory) {
    tools::UniqueFd fd(open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.get() >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) tools::throwErrno("temporary file in " + directory.string());
    static std::atomic<unsigned> counter{0};
    // Hidden from DOS, and counted among the run's own temporary files should a kill leave it.
    std::filesystem::path name = directory / (std::string(dos::kTemporaryFilePrefix) + "dwc-spill-" + std::to_string(getpid()) + "-" +
                                              std::to_string(counter++));
    fd = tools::UniqueFd(open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) tools::throwErrno("temporary file in " + directory.string());
    unlink(name.c_str());
    return fd;
}

}  // namespace dwc_tool
