/*
 * Clears the records of killed runs only once the lock is held, so a refused caller changes
 * nothing.
 */
#include "services/run_lock.h"

#include "dos/home_lock.h"

namespace services {

std::optional<dos::HomeLock> takeRunLock() {
    std::optional<dos::HomeLock> lock = dos::HomeLock::tryTakeDefault();
    if (lock) lock->removeRecordsOfKilledRuns();
    return lock;
}

}  // namespace services
