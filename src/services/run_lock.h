#pragma once
// One conversion run at a time per DOS home (dos/home_lock.h): two runs of a
// home would share the work directory C:\ABCD1234 and pack or delete each
// other's files.

namespace services {

// Takes the lock of the DOS home for the rest of the process and removes the
// shared-state records that killed runs of the home left behind. False, and
// nothing touched, when another run holds the lock. Throws
// std::runtime_error when the lock cannot be taken at all.
[[nodiscard]] bool lockDosHome();

}  // namespace services
