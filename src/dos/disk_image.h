#pragma once
// Diskette images named on a host command line (kavren disks/*.img) or met
// in a tree a batch walks: whether a host path names an image file, whether
// that holds a FAT12 or FAT16 volume an image drive can show, and what its
// root holds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/result.h"

namespace dos {

struct DiskImageFile {
    std::string path;                    // its host path: absolute, links followed
    std::optional<std::string> problem;  // why it can be no image drive ("no FAT12 or FAT16 image (...)")
};

// The ordinary file `hostPath` names (relative to the host working
// directory), or nothing when it names a directory or nothing at all.
std::optional<DiskImageFile> diskImageAt(std::string_view hostPath);

// The entries at the root of an image's volume as DIR lists them there
// (hidden ones left out), read without changing the image; the DOS error
// when it cannot be read (sharingViolation while another run holds it).
[[nodiscard]] Result<std::vector<DirectoryEntry>> rootEntriesOfImage(const DiskImageFile& image);

}  // namespace dos
