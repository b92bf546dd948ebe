#pragma once
// The bytes a FAT volume lives in. The volume reads and writes only through
// this interface, so its logic runs the same over an image file
// (file_block_store.h, the only part that touches the host) and over memory
// (tests and fuzzing).
//
// A store has a fixed size: it never grows, and a range that is not wholly
// inside it is sectorNotFound, read or written. Nothing is read or written
// outside [0, size()).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dos/dos_error.h"

namespace dos::fat {

class BlockStore {
public:
    virtual ~BlockStore() = default;

    virtual std::uint64_t size() const = 0;
    // False for a store opened read-only: every write is then writeProtected.
    virtual bool writable() const = 0;

    // Reads exactly bytes.size() bytes at `offset`: sectorNotFound outside the
    // store, readFault (or another device error) when the medium fails.
    [[nodiscard]] virtual DosError read(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
    // Writes all of `bytes` at `offset`: sectorNotFound outside the store,
    // writeProtected when it is read-only, writeFault when the medium fails.
    [[nodiscard]] virtual DosError write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Makes the writes so far durable.
    [[nodiscard]] virtual DosError flush() = 0;

protected:
    // True when [offset, offset + length) lies inside the store.
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size() && length <= size() - offset;
    }
};

// A store in memory, for tests and fuzzing.
class MemoryBlockStore : public BlockStore {
public:
    explicit MemoryBlockStore(std::vector<std::uint8_t> bytes, bool writable = true)
        : bytes_(std::move(bytes)), writable_(writable) {}

    std::uint64_t size() const override { return bytes_.size(); }
    bool writable() const override { return writable_; }
    [[nodiscard]] DosError read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    [[nodiscard]] DosError write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] DosError flush() override { return DosError::none; }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    bool writable_;
};

}  // namespace dos::fat
