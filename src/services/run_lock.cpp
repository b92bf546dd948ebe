/*
 * Passes locking on to the home lock and turns its clean-up results into lines of text.
 */
#include "services/run_lock.h"

#include "dos/home_lock.h"

namespace services {

std::optional<dos::HomeLock> takeRunLock() { return dos::HomeLock::tryTakeDefault(); }

// Needing the lock as an argument makes callers take it first; no records removed gives an empty
// list.
std::vector<std::string> removeRecordsOfDeadRuns(const dos::HomeLock& lock) {
    std::vector<std::string> lines;
    for (const std::string& record : lock.removeRecordsOfKilledRuns())
        lines.push_back("Removed the DOS state record of an earlier run that ended early: " + record);
    return lines;
}

}  // namespace services
