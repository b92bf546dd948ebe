#pragma once
// A block store over an image file on the host: the one part of the FAT
// library that touches the host file system. Its size is the file's size when
// opened; the file never grows.

#include <filesystem>
#include <memory>

#include "dos/fat/block_store.h"
#include "dos/result.h"
#include "dos/unique_fd.h"

namespace dos::fat {

class FileBlockStore : public BlockStore {
public:
    // Opens an ordinary file (symbolic links followed), for reading and
    // writing or, with writable false, for reading only. Host errors as the
    // DOS layer maps them (fromErrno): fileNotFound when it is missing,
    // pathNotFound when a component is no directory; accessDenied for
    // anything that is no ordinary file or may not be opened so. The file is
    // locked (flock) while the store lives: shared for reading, exclusive for
    // writing; sharingViolation when another store holds it against that.
    [[nodiscard]] static Result<std::unique_ptr<FileBlockStore>> open(const std::filesystem::path& image,
                                                                      bool writable);
    FileBlockStore(const FileBlockStore&) = delete;
    FileBlockStore& operator=(const FileBlockStore&) = delete;

    std::uint64_t size() const override { return size_; }
    bool writable() const override { return writable_; }
    [[nodiscard]] DosError read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    [[nodiscard]] DosError write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] DosError flush() override;  // fsync

private:
    FileBlockStore(UniqueFd fd, std::uint64_t size, bool writable) : fd_(std::move(fd)), size_(size), writable_(writable) {}
    UniqueFd fd_;
    std::uint64_t size_;
    bool writable_;
};

}  // namespace dos::fat
