/*
 * Keeps one storage object per mapped drive, made by the drive's kind over its root, and looks it
 * up by letter. The table is authoritative: construction is simply a first follow() on an empty
 * map.
 */
#include "drives.h"

#include "host_directory_storage.h"
#include "image_storage.h"

namespace dos::detail {

namespace {

std::unique_ptr<DriveStorage> storageOf(const DriveState& drive) {
    if (drive.kind == DriveKind::image) return std::make_unique<ImageStorage>(drive.hostRoot);
    return std::make_unique<HostDirectoryStorage>(drive.hostRoot);
}

}  // namespace

Drives::Drives(const SharedState& shared) { follow(shared); }

void Drives::follow(const SharedState& shared) {
    // Dropping comes first: a letter mapped to a new root loses its old storage here, so the loop
    // below finds it vacant and makes another.
    std::erase_if(storages_, [&](const auto& kept) {
        const DriveState* drive = shared.drive(kept.first);
        return drive == nullptr || drive->hostRoot != kept.second.root;
    });
    for (const DriveState& drive : shared.drives)
        if (!storages_.count(drive.letter)) storages_[drive.letter] = Storage{drive.hostRoot, storageOf(drive)};
}

DriveStorage* Drives::storage(char letter) const {
    const auto found = storages_.find(letter);
    return found == storages_.end() ? nullptr : found->second.storage.get();
}

}  // namespace dos::detail
