// Session::inHomesOwnDriveC and removeEverythingIn: what the holder of the
// home's lock needs to take away what a dead run left in kavren's own places.

#include "detail/path_resolver.h"
#include "detail/session_state.h"
#include "dos/session.h"

namespace dos {

namespace fs = std::filesystem;

// Decides by the root of the drive that the resolved directory lies on, so a directory at any
// depth counts. fs::equivalent compares the files themselves and not their spelling, so a drive of
// another letter mapped to the same folder counts too; if the comparison fails, the answer is
// false.
bool Session::inHomesOwnDriveC(std::string_view directory) const {
    auto place = state_->resolver().locate(directory);
    if (!place || !place.value.resolved.exists || !place.value.resolved.isDirectory) return false;
    const detail::DriveState* drive = state_->shared.drive(place.value.resolved.drive);
    std::error_code error;
    return drive != nullptr && drive->kind == DriveKind::directory &&
           fs::equivalent(drive->hostRoot, state_->shared.home / "drive_c", error);
}

Result<std::size_t> Session::removeEverythingIn(std::string_view directory) {
    auto place = state_->resolver().locate(directory);
    if (!place) return place.error == DosError::fileNotFound ? DosError::pathNotFound : place.error;
    if (!place.value.resolved.exists || !place.value.resolved.isDirectory || place.value.storage == nullptr) {
        return DosError::pathNotFound;
    }
    // Storage that gives no host path for the directory cannot be emptied here.
    const std::optional<fs::path> folder = place.value.storage->hostPath(place.value.stored);
    if (!folder) return DosError::invalidFunction;
    std::error_code error;
    // Gathered in full before the first removal, so that the iteration never runs over a folder
    // that is changing.
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) entries.push_back(entry.path());
    if (error) return DosError::pathNotFound;
    // Stops at the first failure; entries removed before it stay removed.
    for (const fs::path& entry : entries)
        if (fs::remove_all(entry, error) == static_cast<std::uintmax_t>(-1) || error) return DosError::accessDenied;
    // Counts direct entries only: a subfolder with ten files adds one.
    return entries.size();
}

}  // namespace dos
