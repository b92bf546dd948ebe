/*
 * Carries out file and directory operations on a FAT volume by turning paths into directory slots
 * and cluster chains. directoryAt() descends from the root, and locate() adds the last element,
 * giving a Place from which a slot can be rewritten or erased. Operations that alter the volume
 * run as a function inside change(), which commits the FAT's in-memory changes on success and
 * rolls them back on failure. openSlots_ records which files are held; opening, creating, removing
 * and renaming consult it before they go on. The lost-cluster functions instead walk the whole
 * tree and compare what it reaches with the FAT.
 */
#include "dos/fat/fat_volume.h"

#include <algorithm>

#include "dos/dos_name.h"
#include "dos/fat/directory.h"
#include "dos/fat/fat_file_reader.h"
#include "dos/fat/fat_file_writer.h"

namespace dos::fat {

// A named entry and the directory that holds it.
struct FatVolume::Place {
    Directory parent;
    Directory::Found found;
    std::uint64_t slotOffset() const { return parent.slotOffset(found.index); }
};

namespace {

// The name a path element stands for, or nothing when DOS refuses it.
std::optional<std::string> elementName(const std::string& element) { return foldName(element); }

// The folded name of a new entry: pathNotFound for a name DOS refuses,
// accessDenied for a device name.
Result<std::string> newEntryName(const FatPath& path) {
    const auto name = elementName(path.back());
    if (!name) return DosError::pathNotFound;
    if (isDeviceName(*name)) return DosError::accessDenied;
    return *name;
}

}  // namespace

FatVolume::FatVolume(BlockStore& store, const VolumeGeometry& geometry, FatTable fat)
    : store_(store), geometry_(geometry), fat_(std::move(fat)) {}

FatVolume::~FatVolume() = default;

FatVolume::Opening FatVolume::open(BlockStore& store) {
    // A store smaller than the usual head gives a shorter buffer, so the read stays within the
    // store; readGeometry() gets the true size as well.
    std::vector<std::uint8_t> head(std::min<std::uint64_t>(store.size(), kGeometryHeadSize));
    if (const DosError error = store.read(0, head); error != DosError::none) {
        return {nullptr, error, "the boot sector cannot be read: " + describe(error)};
    }
    GeometryReading reading = readGeometry(head, store.size());
    if (!reading.geometry) return {nullptr, DosError::unknownMedia, reading.problem};
    auto fat = FatTable::load(store, *reading.geometry);
    if (!fat) return {nullptr, fat.error, "the FAT cannot be read: " + describe(fat.error)};
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<FatVolume> volume(new FatVolume(store, *reading.geometry, std::move(fat.value)));
    // Loading the root here supplies the label and also makes a volume with an unreadable root
    // fail at opening.
    auto root = volume->loadDirectory(0);
    if (!root) return {nullptr, root.error, "the root directory cannot be read: " + describe(root.error)};
    volume->label_ = root.value.volumeLabel();
    return {std::move(volume), DosError::none, {}};
}

// Widened to 64 bits before multiplying, so the product is not cut to 32 bits.
std::uint64_t FatVolume::freeBytes() const { return std::uint64_t{fat_.freeCount()} * geometry_.clusterSize(); }

std::uint64_t FatVolume::totalBytes() const {
    return std::uint64_t{geometry_.clusterCount} * geometry_.clusterSize();
}

Result<Directory> FatVolume::loadDirectory(std::uint32_t firstCluster) const {
    return Directory::load(store_, geometry_, fat_, firstCluster);
}

// Descends through the first `depth` elements: size() - 1 gives the parent of the last element,
// size() the directory itself, 0 the root. `passed` collects the first cluster of each directory
// entered, the root left out. A failed load ends the loop and is returned as it is.
Result<Directory> FatVolume::directoryAt(const FatPath& path, std::size_t depth,
                                         std::vector<std::uint32_t>* passed) const {
    auto directory = loadDirectory(0);
    for (std::size_t i = 0; directory && i < depth; ++i) {
        const auto name = elementName(path[i]);
        const auto found = name ? directory.value.find(*name) : std::nullopt;
        if (!found || !found->entry.isDirectory()) return DosError::pathNotFound;
        // Only ".." may point at the root; a subdirectory entry without a
        // cluster is damage.
        if (found->entry.firstCluster == 0) return DosError::dataError;
        if (passed) passed->push_back(found->entry.firstCluster);
        directory = loadDirectory(found->entry.firstCluster);
    }
    return directory;
}

// The path must not be empty, since size() - 1 would wrap round; callers deal with the root first.
// A last element that DOS refuses as a name gives fileNotFound, just like a missing one.
Result<FatVolume::Place> FatVolume::locate(const FatPath& path) const {
    auto parent = directoryAt(path, path.size() - 1);
    if (!parent) return parent.error;
    const auto name = elementName(path.back());
    auto found = name ? parent.value.find(*name) : std::nullopt;
    if (!found) return DosError::fileNotFound;
    return Place{std::move(parent.value), std::move(*found)};
}

Result<FatEntry> FatVolume::stat(const FatPath& path) const {
    // The root has no slot in any directory, so its entry is made up here.
    if (path.empty()) return FatEntry{"", attribute::directory, 0, {}, 0};
    auto place = locate(path);
    if (!place) return place.error;
    return place.value.found.entry;
}

Result<std::vector<FatEntry>> FatVolume::list(const FatPath& directory) const {
    auto loaded = directoryAt(directory, directory.size());
    if (!loaded) return loaded.error;
    std::vector<FatEntry> entries;
    for (Directory::Found& found : loaded.value.entries()) entries.push_back(std::move(found.entry));
    return entries;
}

// The store and the unsure_ flag are checked before the operation runs, so a refused change
// touches nothing. An error from the operation and one from the commit both lead to the rollback,
// and the caller gets that first error, not the rollback's. When the rollback fails too, the table
// in memory may no longer match the disk, so unsure_ bars further changes.
DosError FatVolume::change(const std::function<DosError()>& operation) {
    if (!store_.writable()) return DosError::writeProtected;
    if (unsure_) return DosError::generalFailure;
    DosError error = operation();
    if (error == DosError::none) error = fat_.commit(store_);
    if (error != DosError::none && fat_.rollback(store_) != DosError::none) unsure_ = true;
    return error;
}

// A new key starts at 0, so two readers count 1, then 2. An exclusive hold overwrites the count,
// so the caller must first make sure that nobody holds the slot.
void FatVolume::hold(std::uint64_t slotOffset, bool exclusive) {
    int& holders = openSlots_[slotOffset];
    holders = exclusive ? -1 : holders + 1;
}

void FatVolume::release(std::uint64_t slotOffset) {
    const auto it = openSlots_.find(slotOffset);
    if (it == openSlots_.end()) return;
    // A last reader (1) and a writer (-1) both remove the key. It must not stay behind with 0,
    // because isOpen() only asks whether the key exists.
    if (it->second > 1) {
        --it->second;
    } else {
        openSlots_.erase(it);
    }
}

Result<std::unique_ptr<FatFileReader>> FatVolume::openForReading(const FatPath& file) {
    if (file.empty()) return DosError::accessDenied;
    auto place = locate(file);
    if (!place) return place.error;
    const FatEntry& entry = place.value.found.entry;
    if (entry.isDirectory()) return DosError::accessDenied;
    const std::uint64_t offset = place.value.slotOffset();
    // Only a writer's negative count refuses the opening; other readers may share the file.
    if (openSlots_.contains(offset) && openSlots_.at(offset) < 0) return DosError::sharingViolation;
    if (entry.size > 0) {
        // Rounds up to whole clusters: 2500 bytes in clusters of 1024 need 3. The sum is made in
        // 64 bits because a size close to 4 GB would overflow 32.
        const std::uint64_t needed = (std::uint64_t{entry.size} + geometry_.clusterSize() - 1) / geometry_.clusterSize();
        const auto length = fat_.walk(entry.firstCluster, needed);
        if (!length) return length.error;
        // walk() ends without error at a proper end of chain, so a chain too short for the size
        // shows only in the count. Clusters beyond the needed ones are not looked at.
        if (length.value < needed) return DosError::dataError;
    }
    // Taken after the last check, so a refused opening leaves no count behind.
    hold(offset, false);
    return std::unique_ptr<FatFileReader>(new FatFileReader(*this, offset, entry.firstCluster, entry.size));
}

Result<std::unique_ptr<FatFileWriter>> FatVolume::create(const FatPath& file, std::uint8_t attributes,
                                                         DosTimestamp stamp) {
    if (file.empty() || (attributes & ~attribute::changeable) != 0) return DosError::accessDenied;
    // Filled inside the operation and needed after it, once the change has been committed.
    Directory parent;
    std::size_t index = 0;
    const DosError error = change([&]() -> DosError {
        auto loaded = directoryAt(file, file.size() - 1);
        if (!loaded) return loaded.error;
        parent = std::move(loaded.value);
        const auto name = newEntryName(file);
        if (!name) return name.error;
        const std::uint8_t stored = attributes | attribute::archive;
        if (const auto existing = parent.find(name.value)) {
            if (existing->entry.isDirectory() || existing->entry.isReadOnly()) return DosError::accessDenied;
            if (isOpen(parent.slotOffset(existing->index))) return DosError::sharingViolation;
            // Frees the old chain in memory only; should a later step fail, change() brings it
            // back.
            if (const DosError freed = fat_.freeChain(existing->entry.firstCluster); freed != DosError::none) {
                return freed;
            }
            index = existing->index;
            // Starting from the existing slot keeps the stored name. Cluster and size go to 0
            // together, so the entry no longer points into the chain just freed.
            Slot slot = parent.slot(index);
            setSlotAttributes(slot, stored);
            setSlotTimestamp(slot, stamp);
            setSlotCluster(slot, 0);
            setSlotSize(slot, 0);
            return parent.write(store_, index, slot);
        }
        // Gets the FAT too, since a full subdirectory may have to grow; that growth is committed
        // or undone with the rest of the change.
        const auto free = parent.freeSlot(store_, fat_);
        if (!free) return free.error;
        index = free.value;
        return parent.write(store_, index, makeSlot(storedName(name.value), stored, stamp, 0, 0));
    });
    if (error != DosError::none) return error;
    const std::uint64_t offset = parent.slotOffset(index);
    // Held only after the change has succeeded, so a failed creation does not leave the slot
    // locked.
    hold(offset, true);
    return std::unique_ptr<FatFileWriter>(new FatFileWriter(*this, parent.firstCluster(), index, offset, stamp));
}

DosError FatVolume::remove(const FatPath& file) {
    if (file.empty()) return DosError::accessDenied;
    return change([&]() -> DosError {
        auto place = locate(file);
        if (!place) return place.error;
        const FatEntry& entry = place.value.found.entry;
        if (entry.isDirectory() || entry.isReadOnly()) return DosError::accessDenied;
        if (isOpen(place.value.slotOffset())) return DosError::sharingViolation;
        // Comes before the erase because it refuses a damaged chain, and the entry is then still
        // in place.
        if (const DosError error = fat_.freeChain(entry.firstCluster); error != DosError::none) return error;
        return place.value.parent.erase(store_, place.value.found.index);
    });
}

DosError FatVolume::rename(const FatPath& from, const FatPath& to, ExistingTarget existing) {
    if (from.empty() || to.empty()) return DosError::accessDenied;
    return change([&]() -> DosError {
        auto source = locate(from);
        if (!source) return source.error;
        return renameEntry(source.value, to, existing);
    });
}

DosError FatVolume::renameEntry(Place& source, const FatPath& to, ExistingTarget existing) {
    const FatEntry moving = source.found.entry;
    if (moving.isReadOnly()) return DosError::accessDenied;
    if (isOpen(source.slotOffset())) return DosError::sharingViolation;
    std::vector<std::uint32_t> passed;
    auto loaded = directoryAt(to, to.size() - 1, &passed);
    if (!loaded) return loaded.error;
    const auto name = newEntryName(to);
    if (!name) return name.error;
    // `passed` holds the directories on the way to the target. Moving a directory with first
    // cluster 5 to a place below itself passes cluster 5, and going on would cut that branch off
    // from the root.
    if (moving.isDirectory() && std::find(passed.begin(), passed.end(), moving.firstCluster) != passed.end()) {
        return DosError::accessDenied;  // into itself or below itself
    }
    // Two loads of one directory are separate objects, so they are compared by first cluster.
    const bool sameDirectory = loaded.value.firstCluster() == source.parent.firstCluster();
    // Within one directory, one copy of it, so that every change is seen.
    Directory& target = sameDirectory ? source.parent : loaded.value;

    if (const auto present = target.find(name.value)) {
        // An index identifies a slot only within one directory, hence both tests. Without this
        // case, renaming a file to its own name with replace would free its own chain.
        const bool itself = sameDirectory && present->index == source.found.index;
        if (!itself) {
            if (existing == ExistingTarget::refuse || present->entry.isDirectory() || moving.isDirectory() ||
                present->entry.isReadOnly()) {
                return DosError::accessDenied;
            }
            if (isOpen(target.slotOffset(present->index))) return DosError::sharingViolation;
            if (const DosError error = fat_.freeChain(present->entry.firstCluster); error != DosError::none) {
                return error;
            }
            if (const DosError error = target.erase(store_, present->index); error != DosError::none) return error;
        }
    }

    // Copied before anything is erased: it carries the attributes, time, cluster and size over to
    // the new place, and only the name changes.
    Slot slot = source.parent.slot(source.found.index);
    setSlotName(slot, storedName(name.value));
    if (sameDirectory) {
        // In place, keeping the entry's position; its long name is no longer its own.
        if (const DosError error = target.erase(store_, source.found.index); error != DosError::none) return error;
        return target.write(store_, source.found.index, slot);
    }
    const auto free = target.freeSlot(store_, fat_);
    if (!free) return free.error;
    // The new slot is written before the old one is erased, so a failure between the two does not
    // leave the entry without a slot.
    if (const DosError error = target.write(store_, free.value, slot); error != DosError::none) return error;
    if (const DosError error = source.parent.erase(store_, source.found.index); error != DosError::none) return error;
    if (!moving.isDirectory()) return DosError::none;

    // A directory's \"..\" holds the first cluster of its parent, which has just changed. A rename
    // within one directory keeps the parent and has returned above.
    auto moved = loadDirectory(moving.firstCluster);
    if (!moved) return moved.error;
    const auto dotDot = moved.value.find("..");
    if (!dotDot) return DosError::dataError;
    Slot parentLink = moved.value.slot(dotDot->index);
    setSlotCluster(parentLink, target.firstCluster());
    return moved.value.write(store_, dotDot->index, parentLink);
}

DosError FatVolume::makeDirectory(const FatPath& directory, DosTimestamp stamp) {
    if (directory.empty()) return DosError::accessDenied;
    return change([&]() -> DosError {
        auto parent = directoryAt(directory, directory.size() - 1);
        if (!parent) return parent.error;
        const auto name = newEntryName(directory);
        if (!name) return name.error;
        if (parent.value.find(name.value)) return DosError::accessDenied;
        const auto index = parent.value.freeSlot(store_, fat_);
        if (!index) return index.error;
        // 0 as the previous cluster starts a new chain, here of one cluster. If none is free,
        // change() also undoes any growth of the parent made for the slot.
        const auto cluster = fat_.allocate(0);
        if (!cluster) return DosError::accessDenied;

        // The whole cluster is zeroed because a slot starting with 0 ends a FAT directory; bytes
        // left from an earlier file could otherwise be read as entries.
        std::vector<std::uint8_t> contents(geometry_.clusterSize(), 0);
        const Slot dot = makeSlot(storedName("."), attribute::directory, stamp, *cluster, 0);
        // The parent's first cluster is 0 when the parent is the root, which is how FAT writes a
        // \"..\" that leads there.
        const Slot dotDot = makeSlot(storedName(".."), attribute::directory, stamp, parent.value.firstCluster(), 0);
        std::copy(dot.begin(), dot.end(), contents.begin());
        std::copy(dotDot.begin(), dotDot.end(), contents.begin() + kSlotSize);
        // The contents go out before the parent's entry, so the entry is not written if its
        // directory could not be.
        if (const DosError error = store_.write(geometry_.clusterOffset(*cluster), contents); error != DosError::none) {
            return error;
        }
        return parent.value.write(store_, index.value,
                                  makeSlot(storedName(name.value), attribute::directory, stamp, *cluster, 0));
    });
}

DosError FatVolume::removeDirectory(const FatPath& directory) {
    if (directory.empty()) return DosError::accessDenied;
    return change([&]() -> DosError {
        auto place = locate(directory);
        // locate() reports a missing last element as fileNotFound; for a directory the caller
        // expects pathNotFound. Other errors pass unchanged.
        if (!place) return place.error == DosError::fileNotFound ? DosError::pathNotFound : place.error;
        const FatEntry& entry = place.value.found.entry;
        if (!entry.isDirectory()) return DosError::pathNotFound;
        if (entry.isReadOnly()) return DosError::accessDenied;
        // loadDirectory(0) would load the root, and the test for emptiness would then look at the
        // wrong directory.
        if (entry.firstCluster == 0) return DosError::dataError;
        auto contents = loadDirectory(entry.firstCluster);
        if (!contents) return contents.error;
        if (!contents.value.isEmpty()) return DosError::accessDenied;
        if (const DosError error = fat_.freeChain(entry.firstCluster); error != DosError::none) return error;
        return place.value.parent.erase(store_, place.value.found.index);
    });
}

DosError FatVolume::setAttributes(const FatPath& path, std::uint8_t attributes) {
    if (path.empty() || (attributes & ~attribute::changeable) != 0) return DosError::accessDenied;
    return change([&]() -> DosError {
        auto place = locate(path);
        if (!place) return place.error;
        Slot slot = place.value.parent.slot(place.value.found.index);
        // Byte 11 of a slot holds the attributes. Only the directory bit is kept from it and the
        // others are replaced: a directory (0x10) set to read-only (0x01) becomes 0x11, and a bit
        // not passed is cleared. A read-only entry is not refused, or its bit could never be taken
        // away.
        setSlotAttributes(slot, static_cast<std::uint8_t>((slot[11] & attribute::directory) | attributes));
        return place.value.parent.write(store_, place.value.found.index, slot);
    });
}

DosError FatVolume::setTimestamp(const FatPath& path, DosTimestamp stamp) {
    if (path.empty()) return DosError::accessDenied;
    return change([&]() -> DosError {
        auto place = locate(path);
        if (!place) return place.error;
        Slot slot = place.value.parent.slot(place.value.found.index);
        // Changes the time fields in a copy of the slot, so name, attributes, cluster and size are
        // written back as they were.
        setSlotTimestamp(slot, stamp);
        return place.value.parent.write(store_, place.value.found.index, slot);
    });
}

// Changes nothing and so does not go through change(); it also works on a store that is not
// writable. The extra element lets the highest cluster number serve as an index.
Result<std::vector<bool>> FatVolume::lostClusters() const {
    std::vector<bool> reached(std::size_t{geometry_.lastCluster()} + 1, false);
    if (const DosError marked = markReachedClusters(reached); marked != DosError::none) return marked;
    return fat_.unreached(reached);
}

Result<std::uint32_t> FatVolume::freeLostClusters(const std::vector<bool>& keep) {
    std::uint32_t freed = 0;
    const DosError error = change([&]() -> DosError {
        std::vector<bool> reached(std::size_t{geometry_.lastCluster()} + 1, false);
        // The whole tree is marked before the first cluster is freed, so damage found anywhere
        // stops the operation with the table untouched.
        if (const DosError marked = markReachedClusters(reached); marked != DosError::none) return marked;
        // Added only after the marking: a cluster marked beforehand would look to
        // markReachedClusters() like one shared by two chains. Numbers beyond either vector are
        // ignored.
        for (std::size_t cluster = 0; cluster < keep.size() && cluster < reached.size(); ++cluster)
            if (keep[cluster]) reached[cluster] = true;
        freed = fat_.freeUnreached(reached);
        // Without this the commit would write only sectors in which a cluster was freed, and
        // copies that differ elsewhere would stay different.
        fat_.markAllChanged();
        return DosError::none;
    });
    if (error != DosError::none) return error;
    return freed;
}

// Expects `reached` to come in with nothing marked, since it serves both as the result and as the
// record of clusters already met. After an error it is only partly filled.
DosError FatVolume::markReachedClusters(std::vector<bool>& reached) const {
    // Marks a chain; a cluster marked before is shared by two chains (or
    // the same directory met twice): damage, which the walk does not mend.
    auto mark = [&](std::uint32_t first) -> DosError {
        // The limit is above the number of data clusters, so the chain is followed to its end.
        const auto walked = fat_.walk(first, geometry_.lastCluster(), [&](std::uint32_t cluster) {
            if (reached[cluster]) return DosError::dataError;
            reached[cluster] = true;
            return DosError::none;
        });
        return walked ? DosError::none : walked.error;
    };
    // The directories still to read, by first cluster (0: the root); a list,
    // not recursion, so that a deep tree cannot exhaust the stack.
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const std::uint32_t first = pending.back();
        pending.pop_back();
        auto directory = loadDirectory(first);
        if (!directory) return directory.error;
        for (const Directory::Found& found : directory.value.entries()) {
            const FatEntry& entry = found.entry;
            // These two point at the directory itself and its parent; following them would mark
            // the same chains again and report damage.
            if (entry.name == "." || entry.name == "..") continue;
            if (entry.firstCluster == 0) {
                if (entry.isDirectory()) return DosError::dataError;
                continue;  // an empty file
            }
            if (const DosError error = mark(entry.firstCluster); error != DosError::none) return error;
            // Queued only after its chain was newly marked. As a cluster can be marked just once,
            // a directory that links back to one above it gives dataError instead of an endless
            // loop.
            if (entry.isDirectory()) pending.push_back(entry.firstCluster);
        }
    }
    return DosError::none;
}

// A store that is not writable has had no changes through this volume, so there is nothing to make
// durable and the call succeeds.
DosError FatVolume::flush() { return store_.writable() ? store_.flush() : DosError::none; }

}  // namespace dos::fat
