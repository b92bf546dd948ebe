#include "services/run_lock.h"

#include <optional>

#include "dos/dos_home.h"
#include "dos/home_lock.h"

namespace services {

namespace {

// Held until the process ends; the kernel releases it then.
std::optional<dos::HomeLock> gLock;

}  // namespace

bool lockDosHome() {
    if (gLock) return true;
    std::optional<dos::HomeLock> lock = dos::HomeLock::tryTake(dos::DosHome::defaultLocation());
    if (!lock) return false;
    lock->removeRecordsOfKilledRuns();
    gLock.emplace(std::move(*lock));
    return true;
}

}  // namespace services
