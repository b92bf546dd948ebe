/*
 * Opens or makes the lock file in the home's folder, tries an exclusive flock on it without
 * waiting, and hands the locked descriptor to the HomeLock it returns. That object's descriptor is
 * what keeps the lock, so it must live for the whole run. A lock already held gives nullopt, while
 * other failures throw with the host's error text.
 */
#include "dos/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "detail/shared_state.h"

namespace dos {

namespace {

constexpr const char* kLockFile = "kavren.lock";

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file) {
    throw std::runtime_error("cannot " + what + " the DOS home lock " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

std::optional<HomeLock> HomeLock::tryTakeDefault() { return tryTake(DosHome::defaultLocation()); }

std::optional<HomeLock> HomeLock::tryTake(const std::filesystem::path& home) {
    const std::filesystem::path file = home / kLockFile;
    // No O_EXCL: a file left by an earlier run is reused, since the flock counts and not the
    // file's presence.
    UniqueFd fd(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) fail("make", file);
    int locked;
    do locked = flock(fd.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) return std::nullopt;
        fail("take", file);
    }
    return HomeLock(home, std::move(fd));
}

std::vector<std::string> HomeLock::removeRecordsOfKilledRuns() const {
    std::vector<std::string> removed;
    for (const std::filesystem::path& record : detail::removeRecordsOfKilledRuns(home_)) removed.push_back(record.string());
    return removed;
}

}  // namespace dos
