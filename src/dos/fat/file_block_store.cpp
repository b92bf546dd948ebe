#include "dos/fat/file_block_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos::fat {

Result<std::unique_ptr<FileBlockStore>> FileBlockStore::open(const std::filesystem::path& image, bool writable) {
    // O_NONBLOCK so that a FIFO in the image's place cannot hang the open;
    // only an ordinary file is kept.
    UniqueFd fd(::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return fromErrno(errno, HostOperation::open);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return DosError::accessDenied;
    // One writer or any number of readers: two runs writing one image at
    // once would each trust a FAT the other is changing.
    if (flock(fd.get(), (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? DosError::sharingViolation : fromErrno(errno, HostOperation::open);
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<FileBlockStore>(new FileBlockStore(std::move(fd), static_cast<std::uint64_t>(info.st_size), writable));
}

DosError FileBlockStore::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (!contains(offset, bytes.size())) return DosError::sectorNotFound;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pread(fd_.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return fromErrno(errno, HostOperation::read);
        if (count == 0) return DosError::sectorNotFound;  // the file shrank under us
        done += static_cast<std::size_t>(count);
    }
    return DosError::none;
}

DosError FileBlockStore::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!writable_) return DosError::writeProtected;
    if (!contains(offset, bytes.size())) return DosError::sectorNotFound;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pwrite(fd_.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return count < 0 ? fromErrno(errno, HostOperation::write) : DosError::writeFault;
        done += static_cast<std::size_t>(count);
    }
    return DosError::none;
}

DosError FileBlockStore::flush() {
    if (!writable_) return DosError::none;
    return fsync(fd_.get()) == 0 ? DosError::none : fromErrno(errno, HostOperation::write);
}

}  // namespace dos::fat
