#pragma once
// The file allocation table of a volume, held in memory: the bytes of the
// first FAT copy that cover the volume's clusters (at most 128 KB, whatever
// the size of the files). Changes stay in memory until commit() writes every
// changed sector to every FAT copy, so the copies stay identical, or until
// rollback() reads the changed sectors back from the first copy. Internal to
// the FAT library.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dos/fat/block_store.h"
#include "dos/fat/volume_geometry.h"
#include "dos/result.h"

namespace dos::fat {

class FatTable {
public:
    FatTable() = default;
    // Reads the first FAT copy.
    [[nodiscard]] static Result<FatTable> load(BlockStore& store, const VolumeGeometry& geometry);

    bool isDataCluster(std::uint32_t cluster) const { return cluster >= 2 && cluster <= lastCluster_; }

    // The raw entry of a data cluster (12 or 16 bits).
    std::uint32_t entry(std::uint32_t cluster) const;

    // The cluster after `cluster` in its chain, 0 at the end of the chain, or
    // nothing when the entry is no link (free, reserved, bad, out of range).
    std::optional<std::uint32_t> successor(std::uint32_t cluster) const;

    // Follows the chain from `first` (0: an empty chain) for at most `limit`
    // clusters and calls `visit` with each; stops at the first error `visit`
    // returns. dataError when `first` is no data cluster, when a link within
    // the limit is no link, or when the chain comes back to a cluster it
    // passed (a loop). Returns the number of clusters visited.
    [[nodiscard]] Result<std::uint32_t> walk(std::uint32_t first, std::uint64_t limit,
                                             const std::function<DosError(std::uint32_t)>& visit = {}) const;

    // Takes a free cluster (searching on from the last one taken), marks it
    // as the end of a chain and links `previous` (0: none) to it; nothing when
    // no cluster is free.
    std::optional<std::uint32_t> allocate(std::uint32_t previous);

    // Frees the whole chain from `first` (0: nothing to free). dataError, and
    // nothing freed, when the chain is damaged.
    [[nodiscard]] DosError freeChain(std::uint32_t first);

    std::uint32_t freeCount() const;

    // Frees every cluster in use that `reached` (indexed by cluster) does not
    // mark: the lost clusters, in chains no directory entry reaches. Bad
    // clusters stay marked bad. Returns how many were freed.
    std::uint32_t freeUnreached(const std::vector<bool>& reached);
    // The clusters freeUnreached() would free, marked (indexed by cluster).
    std::vector<bool> unreached(const std::vector<bool>& reached) const;

    // Takes every sector as changed, so that the next commit writes the whole
    // table to every copy.
    void markAllChanged();

    bool hasChanges() const;
    [[nodiscard]] DosError commit(BlockStore& store);
    [[nodiscard]] DosError rollback(BlockStore& store);

private:
    void setEntry(std::uint32_t cluster, std::uint32_t value);
    void markChanged(std::size_t byteOffset);

    VolumeGeometry geometry_;
    std::vector<std::uint8_t> bytes_;   // whole sectors of the first copy
    std::vector<bool> changedSectors_;
    std::uint32_t lastCluster_ = 0;
    std::uint32_t endMark_ = 0;         // written at the end of a chain
    std::uint32_t firstEndValue_ = 0;   // values from here up end a chain
    std::uint32_t badMark_ = 0;         // a cluster the disk cannot hold data in
    std::uint32_t nextFree_ = 2;        // where the search for a free cluster begins
};

}  // namespace dos::fat
