/*
 * Shares out names among processes without a lock: a claim is a file created in a common numbered
 * folder, and the file system lets one creator win.
 */
#include "dos/claim_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "dos/dos_home.h"

namespace dos {

// Empties the folder first, so call it before any claiming starts; a later call with the same
// number would drop claims already made.
ClaimSet ClaimSet::create(unsigned number) {
    const std::filesystem::path folder = DosHome::defaultLocation() / "jobs" / "claims" / std::to_string(number);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (!error) std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make " + folder.string() + ": " + error.message());
    return ClaimSet(folder.string());
}

bool ClaimSet::claim(std::string_view name) const {
    // A DOS name holds no '/', and "." and ".." are none.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return false;
    const std::string file = folder_ + "/" + std::string(name);
    int fd;
    do fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    // Any failure counts as not claimed, be it a name already taken or a folder that is gone.
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// An error ends the count early, so a missing folder gives 0.
std::size_t ClaimSet::claimed() const {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) ++count;
    return count;
}

void ClaimSet::remove() const {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace dos
