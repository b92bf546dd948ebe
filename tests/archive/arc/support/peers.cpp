/*
 * Goes through the PATH directories in order and takes the first entry of that name this process
 * may execute; an unset PATH finds nothing.
 */
#include "archive/arc/support/peers.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace arc_test {

std::filesystem::path findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace arc_test
