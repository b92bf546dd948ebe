#pragma once
// One conversion run at a time per DOS home (dos/home_lock.h): two runs of a
// home would share the work directory C:\ABCD1234 and pack or delete each
// other's files.

#include <optional>
#include <string>
#include <vector>

#include "dos/home_lock.h"

namespace services {

// Takes the lock of the DOS home, to be held for the rest of the run.
// Nothing, and nothing touched, when another run holds the lock. Throws
// std::runtime_error when the lock cannot be taken at all.
[[nodiscard]] std::optional<dos::HomeLock> takeRunLock();

// With the lock held: removes the shared-state records that dead runs of the
// home left behind, and says so, one line for each.
std::vector<std::string> removeRecordsOfDeadRuns(const dos::HomeLock& lock);

}  // namespace services
