#pragma once
// A file of a FAT volume read as a stream (FatVolume::openForReading), in
// chunks of the caller's size, with no buffer of its own; it can also move to
// any position. Its chain was checked when it was opened.

#include <cstdint>
#include <span>

#include "dos/result.h"

namespace dos::fat {

class FatVolume;

class FatFileReader {
public:
    ~FatFileReader();
    FatFileReader(const FatFileReader&) = delete;
    FatFileReader& operator=(const FatFileReader&) = delete;

    std::uint32_t size() const { return size_; }
    std::uint32_t position() const { return position_; }

    // Reads up to buffer.size() bytes from the position on; 0 only at the end.
    [[nodiscard]] Result<std::size_t> read(std::span<std::uint8_t> buffer);
    // Moves to `position`; beyond the end, reads give 0 bytes. Moving back
    // follows the chain again from its start.
    void seek(std::uint32_t position) { position_ = position; }

private:
    friend class FatVolume;
    FatFileReader(FatVolume& volume, std::uint64_t slotOffset, std::uint32_t firstCluster, std::uint32_t size);
    [[nodiscard]] DosError moveToCluster(std::uint32_t index);

    FatVolume& volume_;
    std::uint64_t slotOffset_;
    std::uint32_t firstCluster_;
    std::uint32_t size_;
    std::uint32_t position_ = 0;
    std::uint32_t cluster_ = 0;       // the cluster at clusterIndex_ of the chain, 0 before the first read
    std::uint32_t clusterIndex_ = 0;
};

}  // namespace dos::fat
