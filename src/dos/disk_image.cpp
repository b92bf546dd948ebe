/*
 * Resolves a host path to its canonical form, yields nothing unless that is a regular file, and
 * stores imageProblem's verdict beside it.
 */
#include "dos/disk_image.h"

#include "detail/image_volume.h"

namespace dos {

namespace fs = std::filesystem;

std::optional<DiskImageFile> diskImageAt(std::string_view hostPath) {
    std::error_code error;
    const fs::path path = fs::canonical(fs::path(std::string(hostPath)), error);
    if (error || !fs::is_regular_file(path, error)) return std::nullopt;
    return DiskImageFile{path.string(), detail::imageProblem(path)};
}

}  // namespace dos
