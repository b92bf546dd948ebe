#include "host_attributes.h"

#include <sys/stat.h>

namespace dos::detail {

bool isReadOnly(const std::filesystem::path& hostPath) {
    struct stat info {};
    return stat(hostPath.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

bool isOrdinaryFile(const std::filesystem::path& hostPath) {
    struct stat info {};
    return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool takesNewEntries(const std::filesystem::path& directory) {
    struct stat info {};
    return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

}  // namespace dos::detail
