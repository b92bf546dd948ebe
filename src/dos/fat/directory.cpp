/*
 * Loads a directory's slots into one contiguous buffer and then finds, writes, erases and adds
 * slots by index. The root is one fixed region and a subdirectory is a cluster chain, so
 * slotOffset maps an index back to the store differently for each. A slot goes to the store first
 * and into the buffer only when that succeeded, which keeps the two in step. Searches for entries
 * and the label stop at the first end mark.
 */
#include "dos/fat/directory.h"

#include <algorithm>

#include "dos/ascii_case.h"

namespace dos::fat {

namespace {

constexpr std::size_t kMaxSlots = 65536;

// The slot limit expressed in clusters: with 2048-byte clusters, 65536 * 32 / 2048 = 1024.
std::size_t maxClusters(const VolumeGeometry& geometry) {
    return kMaxSlots * kSlotSize / geometry.clusterSize();
}

}  // namespace

Result<Directory> Directory::load(BlockStore& store, const VolumeGeometry& geometry, const FatTable& fat,
                                  std::uint32_t firstCluster) {
    Directory directory;
    directory.geometry_ = geometry;
    directory.firstCluster_ = firstCluster;
    if (firstCluster == 0) {
        directory.bytes_.resize(geometry.rootSize());
        if (const DosError error = store.read(geometry.rootOffset(), directory.bytes_); error != DosError::none) {
            return error;
        }
        return directory;
    }
    // Asking for one cluster more than the maximum lets the check below tell a full directory from
    // an overlong one: with 2048-byte clusters a count of 1024 passes and 1025 is dataError.
    const auto length = fat.walk(firstCluster, maxClusters(geometry) + 1, [&](std::uint32_t cluster) {
        directory.clusters_.push_back(cluster);
        return DosError::none;
    });
    if (!length) return length.error;
    if (length.value > maxClusters(geometry)) return DosError::dataError;
    directory.bytes_.resize(directory.clusters_.size() * geometry.clusterSize());
    for (std::size_t i = 0; i < directory.clusters_.size(); ++i) {
        const auto bytes = std::span<std::uint8_t>(directory.bytes_).subspan(i * geometry.clusterSize(),
                                                                             geometry.clusterSize());
        if (const DosError error = store.read(geometry.clusterOffset(directory.clusters_[i]), bytes);
            error != DosError::none) {
            return error;
        }
    }
    return directory;
}

Slot Directory::slot(std::size_t index) const {
    Slot copy;
    std::copy_n(bytesOf(index).begin(), kSlotSize, copy.begin());
    return copy;
}

std::uint64_t Directory::slotOffset(std::size_t index) const {
    if (isRoot()) return geometry_.rootOffset() + index * kSlotSize;
    const std::size_t perCluster = geometry_.clusterSize() / kSlotSize;
    // With 2048-byte clusters there are 64 slots in each, so index 70 is slot 6 of clusters_[1],
    // 192 bytes into that cluster.
    return geometry_.clusterOffset(clusters_[index / perCluster]) + (index % perCluster) * kSlotSize;
}

DosError Directory::write(BlockStore& store, std::size_t index, const Slot& slot) {
    if (const DosError error = store.write(slotOffset(index), slot); error != DosError::none) return error;
    std::copy(slot.begin(), slot.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(index * kSlotSize));
    return DosError::none;
}

std::vector<Directory::Found> Directory::entries() const {
    std::vector<Found> found;
    for (std::size_t index = 0; index < slotCount(); ++index) {
        const SlotKind kind = kindOf(bytesOf(index));
        if (kind == SlotKind::end) break;
        if (kind == SlotKind::entry) found.push_back({index, decodeSlot(bytesOf(index))});
    }
    return found;
}

std::optional<Directory::Found> Directory::find(std::string_view foldedName) const {
    for (Found& found : entries()) {
        // Only the stored name is folded, so an argument with lower-case letters matches nothing.
        // Of duplicate names the first slot wins.
        if (toUpperAscii(found.entry.name) == foldedName) return std::move(found);
    }
    return std::nullopt;
}

std::optional<std::string> Directory::volumeLabel() const {
    for (std::size_t index = 0; index < slotCount(); ++index) {
        const SlotKind kind = kindOf(bytesOf(index));
        if (kind == SlotKind::end) break;
        if (kind == SlotKind::volumeLabel) return std::string(bytesOf(index).begin(), bytesOf(index).begin() + 11);
    }
    return std::nullopt;
}

// Judges by the decoded entries, so leftover long-name pieces or a volume label do not make a
// directory count as occupied.
bool Directory::isEmpty() const {
    const std::vector<Found> found = entries();
    return std::all_of(found.begin(), found.end(),
                       [](const Found& each) { return each.entry.name == "." || each.entry.name == ".."; });
}

DosError Directory::erase(BlockStore& store, std::size_t index) {
    // Taken before the first name byte is overwritten: the checksum covers that byte, and the
    // pieces carry the value for the undeleted name.
    const std::uint8_t checksum = longNameChecksum(bytesOf(index));
    Slot erased = slot(index);
    erased[0] = kDeletedMark;
    if (const DosError error = write(store, index, erased); error != DosError::none) return error;
    // Pieces sit directly before their entry, so the loop runs backwards and stops at the first
    // slot that is no piece or has another checksum; a neighbour's pieces stay. The test comes
    // before the decrement, so an entry at index 0 gives no pass.
    for (std::size_t piece = index; piece-- > 0;) {
        if (kindOf(bytesOf(piece)) != SlotKind::longName || longNamePieceChecksum(bytesOf(piece)) != checksum) break;
        Slot pieceSlot = slot(piece);
        pieceSlot[0] = kDeletedMark;
        if (const DosError error = write(store, piece, pieceSlot); error != DosError::none) return error;
    }
    return DosError::none;
}

Result<std::size_t> Directory::freeSlot(BlockStore& store, FatTable& fat) {
    for (std::size_t index = 0; index < slotCount(); ++index) {
        const SlotKind kind = kindOf(bytesOf(index));
        if (kind == SlotKind::deleted) return index;
        if (kind != SlotKind::end) continue;
        // Everything after an end mark is unused: once this slot is taken,
        // the next one must end the directory, whatever a careless writer
        // left there.
        if (index + 1 < slotCount() && bytesOf(index + 1)[0] != 0x00) {
            Slot next = slot(index + 1);
            next[0] = 0x00;
            if (const DosError error = write(store, index + 1, next); error != DosError::none) return error;
        }
        return index;
    }
    // The count before growing is the index of the first slot in the new cluster: a directory of
    // 64 slots (0 to 63) continues at 64.
    const std::size_t grownAt = slotCount();
    if (const DosError error = grow(store, fat); error != DosError::none) return error;
    return grownAt;
}

DosError Directory::grow(BlockStore& store, FatTable& fat) {
    if (isRoot() || clusters_.size() >= maxClusters(geometry_)) return DosError::accessDenied;
    const auto cluster = fat.allocate(clusters_.back());
    if (!cluster) return DosError::accessDenied;
    const std::vector<std::uint8_t> zeros(geometry_.clusterSize(), 0);
    // The zeros reach the store before the cluster joins the buffer. They make each new slot an
    // end mark, so old data in the cluster is not taken for entries. If the write fails, clusters_
    // and bytes_ are unchanged, and undoing the allocation in `fat` is left to the caller.
    if (const DosError error = store.write(geometry_.clusterOffset(*cluster), zeros); error != DosError::none) {
        return error;
    }
    clusters_.push_back(*cluster);
    bytes_.insert(bytes_.end(), zeros.begin(), zeros.end());
    return DosError::none;
}

}  // namespace dos::fat
