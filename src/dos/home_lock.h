#pragma once
// One conversion run at a time per DOS home: an exclusive flock on the file
// "kavren.lock" in the home's folder (beside dosdevices/, where no drive
// shows it). The kernel releases the lock when the process ends, however it
// ends, so a killed run never leaves a stale lock behind; the descriptor is
// close-on-exec, so no program the run starts holds it. The archivers and the
// interpreter, started on their own, take no lock.

#include <filesystem>
#include <optional>
#include <vector>

namespace dos {

class HomeLock {
public:
    // Takes the lock of the home at `home` without waiting: nothing when
    // another process holds it. Throws std::runtime_error when the lock file
    // cannot be made or locked.
    static std::optional<HomeLock> tryTake(const std::filesystem::path& home);
    // The same for the default home (DosHome::defaultLocation()).
    static std::optional<HomeLock> tryTakeDefault();

    HomeLock(HomeLock&& other) noexcept : home_(std::move(other.home_)), fd_(other.fd_) { other.fd_ = -1; }
    HomeLock& operator=(HomeLock&&) = delete;
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;
    ~HomeLock();  // releases the lock

    // Removes the shared-state records (session.h) that killed runs of this
    // home, or of homes that are gone, left behind. Only the lock's holder may, since a run that holds it
    // is the only conversion of the home; records of live programs stay.
    // Returns the host paths of the records removed.
    std::vector<std::filesystem::path> removeRecordsOfKilledRuns() const;

private:
    HomeLock(std::filesystem::path home, int fd) : home_(std::move(home)), fd_(fd) {}
    std::filesystem::path home_;
    int fd_;
};

}  // namespace dos
