#pragma once
// Diskette images named on a host command line (kavren disks/*.img): whether
// a host path names an image file, and whether that holds a FAT12 or FAT16
// volume an image drive can show.

#include <optional>
#include <string>
#include <string_view>

namespace dos {

struct DiskImageFile {
    std::string path;                    // its host path: absolute, links followed
    std::optional<std::string> problem;  // why it can be no image drive ("no FAT12 or FAT16 image (...)")
};

// The ordinary file `hostPath` names (relative to the host working
// directory), or nothing when it names a directory or nothing at all.
std::optional<DiskImageFile> diskImageAt(std::string_view hostPath);

}  // namespace dos
