#include "services/run_lock.h"

#include "dos/dos_home.h"

namespace services {

std::optional<dos::HomeLock> takeRunLock() {
    std::optional<dos::HomeLock> lock = dos::HomeLock::tryTake(dos::DosHome::defaultLocation());
    if (lock) lock->removeRecordsOfKilledRuns();
    return lock;
}

}  // namespace services
