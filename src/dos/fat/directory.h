#pragma once
// One directory of a volume with its slots read into memory: the root's fixed
// region, or a subdirectory's cluster chain (at most 65536 slots, 2 MB, as
// FAT allows). Changes are written to the store slot by slot at once; a
// subdirectory that needs room grows by a zeroed cluster. Internal to the FAT
// library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/fat/block_store.h"
#include "dos/fat/directory_slot.h"
#include "dos/fat/fat_table.h"
#include "dos/fat/volume_geometry.h"
#include "dos/result.h"

namespace dos::fat {

class Directory {
public:
    struct Found {
        std::size_t index = 0;
        FatEntry entry;
    };

    Directory() = default;
    // `firstCluster` 0 is the root. dataError when the chain is damaged or
    // longer than 65536 slots.
    [[nodiscard]] static Result<Directory> load(BlockStore& store, const VolumeGeometry& geometry,
                                                const FatTable& fat, std::uint32_t firstCluster);

    std::uint32_t firstCluster() const { return firstCluster_; }
    bool isRoot() const { return firstCluster_ == 0; }

    Slot slot(std::size_t index) const;
    std::uint64_t slotOffset(std::size_t index) const;
    [[nodiscard]] DosError write(BlockStore& store, std::size_t index, const Slot& slot);

    // The entries in slot order up to the end mark ("." and ".." first in a
    // subdirectory), without deleted slots, long-name pieces and the volume
    // label.
    std::vector<Found> entries() const;
    // The entry whose name, in upper case, is `foldedName`.
    std::optional<Found> find(std::string_view foldedName) const;
    // The 11 raw bytes of the volume label entry, blanks included.
    std::optional<std::string> volumeLabel() const;
    // True when nothing but "." and ".." is left.
    bool isEmpty() const;

    // Marks the entry at `index` deleted, and the long-name pieces before it
    // that carry its checksum.
    [[nodiscard]] DosError erase(BlockStore& store, std::size_t index);

    // A slot for a new entry: the first deleted one, or the end mark. A
    // subdirectory without one grows by a zeroed cluster taken from `fat`
    // (which the caller commits). accessDenied when there is no room: the root
    // is full, no cluster is free, or a subdirectory has 65536 slots.
    [[nodiscard]] Result<std::size_t> freeSlot(BlockStore& store, FatTable& fat);

private:
    std::size_t slotCount() const { return bytes_.size() / kSlotSize; }
    SlotBytes bytesOf(std::size_t index) const { return SlotBytes(bytes_.data() + index * kSlotSize, kSlotSize); }
    [[nodiscard]] DosError grow(BlockStore& store, FatTable& fat);

    VolumeGeometry geometry_;
    std::uint32_t firstCluster_ = 0;
    std::vector<std::uint32_t> clusters_;  // a subdirectory's chain
    std::vector<std::uint8_t> bytes_;
};

}  // namespace dos::fat
