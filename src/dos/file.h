#pragma once
// An open DOS file: what a program reads and writes after the DOS layer
// opened, created or staged it (session.h). It owns what it holds and closes
// it when it goes; no host descriptor or host path shows through it, so the
// same object serves a file of a host directory, a device (NUL, CON) and,
// later, a file inside a diskette image.
//
// Errors are DOS errors as results. A write that finds no room (a full
// disk, a quota, a file-size limit) is writeFault with diskFull() set, which
// DOS programs show as "Insufficient disk space".

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "dos/result.h"
#include "dos/vocabulary.h"

namespace dos {

namespace detail {
class OpenFile;     // the storage's side of an open file (detail/open_file.h)
struct FileAccess;  // the layer's own way in (a descriptor for the launcher)
}

class File {
public:
    File();
    explicit File(std::unique_ptr<detail::OpenFile> body);
    File(File&&) noexcept;
    File& operator=(File&&) noexcept;
    ~File();  // closes; an error then goes unseen (call close() to see it)

    bool isOpen() const { return body_ != nullptr; }
    bool isDevice() const;

    // Reads up to buffer.size() bytes at the position and moves past them;
    // 0 only at the end.
    [[nodiscard]] Result<std::size_t> read(std::span<std::uint8_t> buffer);
    // Reads at `offset` without moving the position (safe from several
    // threads); 0 only at or past the end. invalidFunction for a device.
    [[nodiscard]] Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
    // Writes every byte at the position (at the end for a file opened to append).
    [[nodiscard]] DosError write(std::span<const std::uint8_t> bytes);
    [[nodiscard]] DosError write(std::string_view text);
    // True when the last failed write found no room.
    bool diskFull() const { return diskFull_; }

    [[nodiscard]] Result<std::uint64_t> size() const;
    [[nodiscard]] DosError seek(std::uint64_t position);
    [[nodiscard]] DosError truncate(std::uint64_t size);
    // Makes what was written durable (on disk) before returning.
    [[nodiscard]] DosError sync();
    // The file's modification time, seconds since the epoch (DOS keeps
    // two-second steps; a host file keeps the value given).
    [[nodiscard]] DosError setModified(std::int64_t secondsSinceEpoch);
    std::optional<FileIdentity> identity() const;

    // Closes now and reports what closing found (a deferred write error).
    [[nodiscard]] DosError close();

    // The process's standard input, output or error (the console, or what
    // it was redirected to), not owned: closing it leaves the stream open.
    static File standardStream(int which);

private:
    friend struct detail::FileAccess;
    std::unique_ptr<detail::OpenFile> body_;
    bool diskFull_ = false;
};

}  // namespace dos
