/*
 * Checks whether a host path leads to an image file and lists the root of one through the same
 * naming step as other listings.
 */
#include "dos/disk_image.h"

#include <algorithm>

#include "detail/directory_names.h"
#include "detail/image_storage.h"
#include "detail/image_volume.h"

namespace dos {

namespace fs = std::filesystem;

std::optional<DiskImageFile> diskImageAt(std::string_view hostPath) {
    std::error_code error;
    // canonical() fails for a path that does not exist, which ends as nothing here.
    const fs::path path = fs::canonical(fs::path(std::string(hostPath)), error);
    if (error || !fs::is_regular_file(path, error)) return std::nullopt;
    return DiskImageFile{path.string(), detail::imageProblem(path)};
}

}  // namespace dos

namespace dos {

Result<std::vector<DirectoryEntry>> rootEntriesOfImage(const DiskImageFile& image) {
    const detail::ImageStorage storage{fs::path(image.path)};
    auto stored = storage.list({});
    if (!stored) return stored.error;
    std::vector<DirectoryEntry> entries = detail::entriesUnderDosNames(std::move(stored.value));
    // Hidden entries go only after naming, so their claims still count in collisions.
    std::erase_if(entries, [](const DirectoryEntry& entry) { return entry.hidden; });
    return entries;
}

}  // namespace dos
