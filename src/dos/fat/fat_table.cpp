/*
 * Reads and changes a FAT in memory and follows the cluster chains in it. load() fills the bytes;
 * after that setEntry() alters entries and notes which sectors it touched, and those notes decide
 * what commit() writes and rollback() reads again. successor() sorts an entry into link, end or
 * damage, and walk() builds on it to follow a chain without looping. freeChain() relies on walk()
 * to prove a chain sound before it frees the first cluster.
 */
#include "dos/fat/fat_table.h"

#include <algorithm>

#include "dos/fat/little_endian.h"

namespace dos::fat {

namespace {

constexpr std::uint32_t kFree = 0;

bool isFat12(const VolumeGeometry& geometry) { return geometry.type == FatType::fat12; }

// Where the entry of `cluster` starts: FAT12 packs two entries into three
// bytes, so an entry may straddle two sectors.
std::size_t entryOffset(const VolumeGeometry& geometry, std::uint32_t cluster) {
    // In FAT12 cluster 3 starts at byte 3 + 1 = 4, and cluster 341 at 341 + 170 = 511, so with
    // 512-byte sectors its second byte lies in the next sector. In FAT16 cluster 3 starts at byte
    // 6.
    return isFat12(geometry) ? cluster + cluster / 2 : std::size_t{cluster} * 2;
}

}  // namespace

Result<FatTable> FatTable::load(BlockStore& store, const VolumeGeometry& geometry) {
    FatTable table;
    table.geometry_ = geometry;
    table.lastCluster_ = geometry.lastCluster();
    table.endMark_ = isFat12(geometry) ? 0xFFF : 0xFFFF;
    table.firstEndValue_ = isFat12(geometry) ? 0xFF8 : 0xFFF8;
    table.badMark_ = isFat12(geometry) ? 0xFF7 : 0xFFF7;
    // The bytes of every entry up to the last cluster's (whose second byte is
    // the last one needed), in whole sectors.
    const std::size_t needed = entryOffset(geometry, table.lastCluster_) + 2;
    // Rounds up to whole sectors: with FAT12, 512-byte sectors and last cluster 2848, the entry
    // starts at 4272, 4274 bytes are needed, and that makes 9 sectors.
    const std::size_t sectors = (needed + geometry.bytesPerSector - 1) / geometry.bytesPerSector;
    table.bytes_.resize(std::min<std::uint64_t>(sectors * geometry.bytesPerSector, geometry.fatSize()));
    table.changedSectors_.assign(sectors, false);
    if (const DosError error = store.read(geometry.fatOffset(0), table.bytes_); error != DosError::none) return error;
    return table;
}

std::uint32_t FatTable::entry(std::uint32_t cluster) const {
    const std::size_t at = entryOffset(geometry_, cluster);
    const std::uint32_t pair = readLe16(bytes_, at);
    if (!isFat12(geometry_)) return pair;
    // An odd cluster owns the upper 12 bits of the pair, an even one the lower 12: a pair of
    // 0x1234 reads as 0x123 or 0x234.
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

void FatTable::setEntry(std::uint32_t cluster, std::uint32_t value) {
    const std::size_t at = entryOffset(geometry_, cluster);
    std::uint32_t pair = value;
    if (isFat12(geometry_)) {
        const std::uint32_t old = readLe16(bytes_, at);
        // The four bits of the pair that belong to the neighbouring entry must survive: writing
        // 0xFFF to an odd cluster over 0x0005 gives 0xFFF5.
        pair = (cluster & 1) ? (old & 0x000F) | (value << 4) : (old & 0xF000) | (value & 0xFFF);
    }
    writeLe16(bytes_, at, pair);
    markChanged(at);
    // The second byte may lie in another sector than the first; without this mark half of a
    // straddling entry would miss the commit.
    markChanged(at + 1);
}

void FatTable::markChanged(std::size_t byteOffset) { changedSectors_[byteOffset / geometry_.bytesPerSector] = true; }

std::optional<std::uint32_t> FatTable::successor(std::uint32_t cluster) const {
    const std::uint32_t value = entry(cluster);
    // 0 can stand for the end because data clusters start at 2, so it is never mistaken for a
    // link.
    if (value >= firstEndValue_) return 0;
    if (isDataCluster(value)) return value;
    return std::nullopt;
}

Result<std::uint32_t> FatTable::walk(std::uint32_t first, std::uint64_t limit,
                                     const std::function<DosError(std::uint32_t)>& visit) const {
    if (first == 0 || limit == 0) return 0u;
    if (!isDataCluster(first)) return DosError::dataError;
    std::vector<bool> passed(std::size_t{lastCluster_} + 1, false);
    std::uint32_t count = 0;
    for (std::uint32_t cluster = first;;) {
        // Tested before the visit, so a visitor is never called twice for one cluster in a walk.
        if (passed[cluster]) return DosError::dataError;
        passed[cluster] = true;
        if (visit) {
            if (const DosError error = visit(cluster); error != DosError::none) return error;
        }
        if (++count == limit) return count;  // what lies beyond is not asked for
        const auto next = successor(cluster);
        if (!next) return DosError::dataError;
        if (*next == 0) return count;
        cluster = *next;
    }
}

std::optional<std::uint32_t> FatTable::allocate(std::uint32_t previous) {
    const std::uint32_t clusters = lastCluster_ - 1;
    for (std::uint32_t step = 0; step < clusters; ++step) {
        // The search wraps round and tries each data cluster once: with last cluster 10 and
        // nextFree_ 9 it tries 9, 10, 2, 3 and so on up to 8. nextFree_ only sets the starting
        // point, so it needs no undoing in rollback().
        const std::uint32_t cluster = 2 + (nextFree_ - 2 + step) % clusters;
        if (entry(cluster) != kFree) continue;
        setEntry(cluster, endMark_);
        if (previous != 0) setEntry(previous, cluster);
        nextFree_ = cluster == lastCluster_ ? 2 : cluster + 1;
        return cluster;
    }
    return std::nullopt;
}

DosError FatTable::freeChain(std::uint32_t first) {
    // This pass changes nothing. Its limit is one more than the number of data clusters, so a
    // chain without a loop is followed to its end.
    const auto length = walk(first, lastCluster_);
    if (!length) return length.error;
    std::uint32_t cluster = first;
    for (std::uint32_t i = 0; i < length.value; ++i) {
        // The link must be read before the entry is cleared, or the rest of the chain could no
        // longer be found.
        const std::uint32_t next = successor(cluster).value_or(0);
        setEntry(cluster, kFree);
        cluster = next;
    }
    return DosError::none;
}

std::uint32_t FatTable::freeCount() const {
    std::uint32_t count = 0;
    for (std::uint32_t cluster = 2; cluster <= lastCluster_; ++cluster) count += entry(cluster) == kFree;
    return count;
}

std::uint32_t FatTable::freeUnreached(const std::vector<bool>& reached) {
    std::uint32_t freed = 0;
    for (std::uint32_t cluster = 2; cluster <= lastCluster_; ++cluster) {
        const std::uint32_t value = entry(cluster);
        // A cluster beyond the end of `reached` counts as not reached. unreached() applies the
        // same test and must stay in step with this one.
        if (value == kFree || value == badMark_ || (cluster < reached.size() && reached[cluster])) continue;
        setEntry(cluster, kFree);
        ++freed;
    }
    return freed;
}

std::vector<bool> FatTable::unreached(const std::vector<bool>& reached) const {
    std::vector<bool> lost(std::size_t{lastCluster_} + 1, false);
    for (std::uint32_t cluster = 2; cluster <= lastCluster_; ++cluster) {
        const std::uint32_t value = entry(cluster);
        lost[cluster] = value != kFree && value != badMark_ && !(cluster < reached.size() && reached[cluster]);
    }
    return lost;
}

void FatTable::markAllChanged() { changedSectors_.assign(changedSectors_.size(), true); }

bool FatTable::hasChanges() const {
    return std::find(changedSectors_.begin(), changedSectors_.end(), true) != changedSectors_.end();
}

DosError FatTable::commit(BlockStore& store) {
    const std::size_t sectorSize = geometry_.bytesPerSector;
    for (std::size_t sector = 0; sector < changedSectors_.size(); ++sector) {
        if (!changedSectors_[sector]) continue;
        const auto bytes = std::span<const std::uint8_t>(bytes_).subspan(sector * sectorSize, sectorSize);
        for (std::uint32_t copy = 0; copy < geometry_.fatCount; ++copy) {
            const DosError error = store.write(geometry_.fatOffset(copy) + sector * sectorSize, bytes);
            if (error != DosError::none) return error;
        }
        // Cleared only once every copy has the sector, so after a failed write the sector is still
        // noted as changed.
        changedSectors_[sector] = false;
    }
    return DosError::none;
}

// Reads only the noted sectors again, so it costs nothing when an operation failed before touching
// the FAT.
DosError FatTable::rollback(BlockStore& store) {
    const std::size_t sectorSize = geometry_.bytesPerSector;
    for (std::size_t sector = 0; sector < changedSectors_.size(); ++sector) {
        if (!changedSectors_[sector]) continue;
        const auto bytes = std::span<std::uint8_t>(bytes_).subspan(sector * sectorSize, sectorSize);
        if (const DosError error = store.read(geometry_.fatOffset(0) + sector * sectorSize, bytes);
            error != DosError::none) {
            return error;
        }
        changedSectors_[sector] = false;
    }
    return DosError::none;
}

}  // namespace dos::fat
