#pragma once
// The storage's side of an open dos::File: one implementation per kind of
// storage (a host descriptor today; a file inside a FAT image later).
// Internal to the DOS layer.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "dos/file.h"
#include "dos/result.h"
#include "dos/unique_fd.h"

namespace dos::detail {

class OpenFile {
public:
    virtual ~OpenFile() = default;

    virtual bool isDevice() const = 0;
    virtual Result<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
    virtual Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const = 0;
    // Writes all of `bytes` or fails; `diskFull` is set when no room was the cause.
    virtual DosError write(std::span<const std::uint8_t> bytes, bool& diskFull) = 0;
    virtual Result<std::uint64_t> size() const = 0;
    virtual DosError seek(std::uint64_t position) = 0;
    virtual DosError truncate(std::uint64_t size) = 0;
    virtual DosError sync() = 0;
    virtual DosError setModified(std::int64_t secondsSinceEpoch) = 0;
    virtual std::optional<FileIdentity> identity() const = 0;
    virtual DosError close() = 0;
    // The host descriptor behind the file, for the launcher and the standard
    // stream redirection; -1 when there is none (a file inside an image).
    virtual int descriptor() const = 0;
};

// A host file descriptor: one it owns, closed with the file, or one it only
// uses (a standard stream, a staged file's, which its owner closes).
class HostOpenFile : public OpenFile {
public:
    HostOpenFile(UniqueFd fd, bool device) : fd_(fd.get()), owned_(std::move(fd)), device_(device) {}
    static std::unique_ptr<HostOpenFile> borrowing(int fd, bool device) {
        return std::unique_ptr<HostOpenFile>(new HostOpenFile(fd, device));
    }

    bool isDevice() const override { return device_; }
    Result<std::size_t> read(std::span<std::uint8_t> buffer) override;
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const override;
    DosError write(std::span<const std::uint8_t> bytes, bool& diskFull) override;
    Result<std::uint64_t> size() const override;
    DosError seek(std::uint64_t position) override;
    DosError truncate(std::uint64_t size) override;
    DosError sync() override;
    DosError setModified(std::int64_t secondsSinceEpoch) override;
    std::optional<FileIdentity> identity() const override;
    DosError close() override;
    int descriptor() const override { return fd_; }

private:
    HostOpenFile(int fd, bool device) : fd_(fd), device_(device) {}
    int fd_;
    UniqueFd owned_;  // fd_ when the file owns it
    bool device_;
};

// The layer's own access to what a File hides.
struct FileAccess {
    static int descriptor(const File& file);
};

// True for the errno values of a write that found no room.
bool isNoRoomError(int error);

}  // namespace dos::detail
