#pragma once
// One conversion run at a time per DOS home: an exclusive flock on the file
// "kavren.lock" in the home's folder (beside dosdevices/, where no drive
// shows it). The kernel releases the lock when the process ends, however it
// ends, so a killed run never leaves a stale lock behind; the descriptor is
// close-on-exec, so no program the run starts holds it. The archivers and the
// interpreter, started on their own, take no lock.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/unique_fd.h"

namespace dos {

class HomeLock {
public:
    // Takes the lock of the home at `home` without waiting: nothing when
    // another process holds it. Throws std::runtime_error when the lock file
    // cannot be made or locked.
    static std::optional<HomeLock> tryTake(const std::filesystem::path& home);
    // The same for the default home (DosHome::defaultLocation()).
    static std::optional<HomeLock> tryTakeDefault();

    HomeLock(HomeLock&&) noexcept = default;
    HomeLock& operator=(HomeLock&&) = delete;
    // Going, it releases the lock (by closing its descriptor).

    // Removes the shared-state records (session.h) that killed runs of this
    // home, or of homes that are gone, left behind. Only the lock's holder may, since a run that holds it
    // is the only conversion of the home; records of live programs stay.
    // Returns the host paths of the records removed, as text to show.
    std::vector<std::string> removeRecordsOfKilledRuns() const;

private:
    HomeLock(std::filesystem::path home, UniqueFd fd) : home_(std::move(home)), fd_(std::move(fd)) {}
    std::filesystem::path home_;
    UniqueFd fd_;
};

}  // namespace dos
