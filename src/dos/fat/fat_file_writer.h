#pragma once
// A file of a FAT volume written as a stream (FatVolume::create): clusters
// are taken as the data comes, and the directory entry gets its first
// cluster, size, date and time when the writer closes.
//
// A write that fails (the disk full, the store failing) ends the writer: the
// file's clusters are freed and the file removed when it closes, so the
// volume stays consistent and holds no partial file; every later call returns
// the same error. A writer that goes without close() closes, and its error
// goes unseen: call close().

#include <cstdint>
#include <span>

#include "dos/fat/fat_entry.h"
#include "dos/result.h"

namespace dos::fat {

class FatVolume;

class FatFileWriter {
public:
    ~FatFileWriter();
    FatFileWriter(const FatFileWriter&) = delete;
    FatFileWriter& operator=(const FatFileWriter&) = delete;

    // Appends `bytes`. writeFault when no cluster is free (diskFull() then
    // says so; DOS shows "Insufficient disk space") or the file would pass
    // 4 GB - 1; the store's error when it fails; invalidHandle after close.
    [[nodiscard]] DosError write(std::span<const std::uint8_t> bytes);
    // The date and time the entry gets when the writer closes.
    void setTimestamp(DosTimestamp stamp) { stamp_ = stamp; }
    // Completes the entry, or removes the file after a failed write (and then
    // returns that write's error).
    [[nodiscard]] DosError close();

    std::uint32_t size() const { return size_; }
    bool diskFull() const { return diskFull_; }

private:
    friend class FatVolume;
    FatFileWriter(FatVolume& volume, std::uint32_t parentCluster, std::size_t slotIndex, std::uint64_t slotOffset,
                  DosTimestamp stamp);
    [[nodiscard]] DosError append(std::span<const std::uint8_t> bytes);
    [[nodiscard]] DosError finish();

    FatVolume& volume_;
    std::uint32_t parentCluster_;
    std::size_t slotIndex_;
    std::uint64_t slotOffset_;
    DosTimestamp stamp_;
    std::uint32_t firstCluster_ = 0;
    std::uint32_t lastCluster_ = 0;  // the chain's last cluster, 0 while there is none
    std::uint32_t size_ = 0;
    DosError failure_ = DosError::none;
    bool diskFull_ = false;
    bool closed_ = false;
};

}  // namespace dos::fat
