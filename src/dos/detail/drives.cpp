/*
 * Makes one storage per mapped drive when constructed and finds it by letter afterwards; later
 * changes to the drive table are not seen here.
 */
#include "drives.h"

#include "host_directory_storage.h"
#include "image_storage.h"

namespace dos::detail {

Drives::Drives(const SharedState& shared) {
    for (const DriveState& drive : shared.drives) {
        if (drive.kind == DriveKind::image) {
            storages_[drive.letter] = std::make_unique<ImageStorage>(drive.hostRoot);
        } else {
            storages_[drive.letter] = std::make_unique<HostDirectoryStorage>(drive.hostRoot);
        }
    }
}

DriveStorage* Drives::storage(char letter) const {
    const auto found = storages_.find(letter);
    // The map keeps ownership, and an unmapped letter gives null.
    return found == storages_.end() ? nullptr : found->second.get();
}

}  // namespace dos::detail
