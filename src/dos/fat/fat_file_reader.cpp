/*
 * Reads a file by following its cluster chain through the volume's FAT, copying from the store
 * straight into the caller's buffer. seek only sets the position; the next read has moveToCluster
 * bring the remembered cluster to the matching chain index. The reader refers to the volume and
 * releases its slot offset there when destroyed, so the volume must outlive it.
 */
#include "dos/fat/fat_file_reader.h"

#include <algorithm>

#include "dos/fat/fat_volume.h"

namespace dos::fat {

FatFileReader::FatFileReader(FatVolume& volume, std::uint64_t slotOffset, std::uint32_t firstCluster,
                             std::uint32_t size)
    : volume_(volume), slotOffset_(slotOffset), firstCluster_(firstCluster), size_(size) {}

FatFileReader::~FatFileReader() { volume_.release(slotOffset_); }

DosError FatFileReader::moveToCluster(std::uint32_t index) {
    // Links lead only forward, so an earlier index restarts at the first cluster, while sequential
    // reads go on from the remembered one.
    if (cluster_ == 0 || index < clusterIndex_) {
        cluster_ = firstCluster_;
        clusterIndex_ = 0;
    }
    const FatTable& fat = volume_.fat_;
    while (clusterIndex_ < index) {
        const auto next = fat.successor(cluster_);
        if (!next || *next == 0) return DosError::dataError;
        cluster_ = *next;
        ++clusterIndex_;
    }
    return fat.isDataCluster(cluster_) ? DosError::none : DosError::dataError;
}

Result<std::size_t> FatFileReader::read(std::span<std::uint8_t> buffer) {
    if (position_ >= size_) return std::size_t{0};
    const std::uint32_t clusterSize = volume_.geometry_.clusterSize();
    const std::size_t wanted = std::min<std::size_t>(buffer.size(), size_ - position_);
    std::size_t done = 0;
    while (done < wanted) {
        // With 2048-byte clusters, position 5000 is chain index 2, offset 904, leaving at most
        // 1144 bytes for this pass.
        if (const DosError error = moveToCluster(position_ / clusterSize); error != DosError::none) return error;
        const std::uint32_t within = position_ % clusterSize;
        const std::size_t count = std::min<std::size_t>(wanted - done, clusterSize - within);
        const DosError error = volume_.store_.read(volume_.geometry_.clusterOffset(cluster_) + within,
                                                   buffer.subspan(done, count));
        if (error != DosError::none) return error;
        done += count;
        position_ += static_cast<std::uint32_t>(count);
    }
    return done;
}

}  // namespace dos::fat
