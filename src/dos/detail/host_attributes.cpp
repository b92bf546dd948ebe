/*
 * Judges whether a directory takes new entries by its owner write bit, following links.
 */
#include "host_attributes.h"

#include <sys/stat.h>

namespace dos::detail {

bool takesNewEntries(const std::filesystem::path& directory) {
    struct stat info {};
    return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

}  // namespace dos::detail
