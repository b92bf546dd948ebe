/*
 * Appends data to a file's cluster chain and fills in its directory slot at close. write and close
 * run append and finish through volume_.change, and after a failed write the writer restores its
 * own chain ends and size to match. The first failure is kept: later writes return it without
 * trying, and finish then frees the chain and erases the slot instead of completing it.
 */
#include "dos/fat/fat_file_writer.h"

#include <algorithm>
#include <limits>

#include "dos/fat/directory.h"
#include "dos/fat/fat_volume.h"

namespace dos::fat {

FatFileWriter::FatFileWriter(FatVolume& volume, std::uint32_t parentCluster, std::size_t slotIndex,
                             std::uint64_t slotOffset, DosTimestamp stamp)
    : volume_(volume), parentCluster_(parentCluster), slotIndex_(slotIndex), slotOffset_(slotOffset), stamp_(stamp) {}

FatFileWriter::~FatFileWriter() {
    if (!closed_) (void)close();  // the caller who cares about the result calls close() itself
}

DosError FatFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (closed_) return DosError::invalidHandle;
    if (failure_ != DosError::none) return failure_;
    const std::uint32_t firstBefore = firstCluster_, lastBefore = lastCluster_, sizeBefore = size_;
    const DosError error = volume_.change([&] { return append(bytes); });
    if (error != DosError::none) {
        // The FAT is back as it was before this write; so is the writer.
        firstCluster_ = firstBefore;
        lastCluster_ = lastBefore;
        size_ = sizeBefore;
        failure_ = error;
    }
    return error;
}

DosError FatFileWriter::append(std::span<const std::uint8_t> bytes) {
    // Compares with the room left below 4294967295, since adding the two sizes first could wrap.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - size_) {
        diskFull_ = true;
        return DosError::writeFault;
    }
    const VolumeGeometry& geometry = volume_.geometry_;
    const std::uint32_t clusterSize = geometry.clusterSize();
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::uint32_t within = size_ % clusterSize;
        // A new cluster is due for the first byte and whenever the last cluster is exactly full.
        // With 2048-byte clusters, size 2048 takes a new one, while size 3000 goes on at offset
        // 952 of the last.
        if (lastCluster_ == 0 || (within == 0 && size_ > 0)) {
            const auto cluster = volume_.fat_.allocate(lastCluster_);
            if (!cluster) {
                diskFull_ = true;
                return DosError::writeFault;
            }
            if (firstCluster_ == 0) firstCluster_ = *cluster;
            lastCluster_ = *cluster;
            within = 0;
        }
        const std::size_t count = std::min<std::size_t>(bytes.size() - done, clusterSize - within);
        const DosError error =
            volume_.store_.write(geometry.clusterOffset(lastCluster_) + within, bytes.subspan(done, count));
        if (error != DosError::none) return error;
        done += count;
        size_ += static_cast<std::uint32_t>(count);
    }
    return DosError::none;
}

DosError FatFileWriter::close() {
    if (closed_) return DosError::invalidHandle;
    // Set before the work, so that a second close gets invalidHandle and the slot is released only
    // once, even when finish fails.
    closed_ = true;
    const DosError error = volume_.change([&] { return finish(); });
    volume_.release(slotOffset_);
    // The failed write's error wins over the result of the clean-up.
    return failure_ != DosError::none ? failure_ : error;
}

DosError FatFileWriter::finish() {
    // Loaded afresh, because other slots of the directory may have changed since the file was
    // created; the slot is found again by its index.
    auto parent = volume_.loadDirectory(parentCluster_);
    if (!parent) return parent.error;
    if (failure_ != DosError::none) {
        if (const DosError error = volume_.fat_.freeChain(firstCluster_); error != DosError::none) return error;
        return parent.value.erase(volume_.store_, slotIndex_);
    }
    // Starting from the stored slot keeps the name and attributes it already has.
    Slot slot = parent.value.slot(slotIndex_);
    setSlotCluster(slot, firstCluster_);
    setSlotSize(slot, size_);
    setSlotTimestamp(slot, stamp_);
    return parent.value.write(volume_.store_, slotIndex_, slot);
}

}  // namespace dos::fat
