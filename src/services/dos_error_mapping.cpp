/*
 * Translates DOS errors into RunError numbers in two stages: the shared device table is asked
 * first, and only when it has no answer does the operation's own function pick a file or path
 * error. DosError::none gets no case of its own, so callers must rule out success beforehand.
 */
#include "services/dos_error_mapping.h"

#include "services/run_error.h"

namespace services {

using dos::DosError;

std::optional<int> deviceConditionError(DosError error) {
    switch (error) {
        case DosError::writeProtected:
        case DosError::sharingViolation:
            return permissionDenied;
        case DosError::unknownUnit:
            return deviceUnavailable;
        case DosError::driveNotReady:
            return diskNotReady;
        case DosError::unknownMedia:
            return diskMediaError;
        case DosError::writeFault:
            return deviceFault;
        default:
            // Reached only by critical errors without a case above; the empty result leaves the
            // choice to the calling function.
            if (dos::isCriticalError(error)) return deviceIoError;
            return std::nullopt;
    }
}

int openError(DosError error) {
    if (auto device = deviceConditionError(error)) return *device;
    switch (error) {
        case DosError::pathNotFound: return pathNotFound;
        case DosError::accessDenied: return pathFileAccessError;
        default: return fileNotFound;
    }
}

int deleteError(DosError error) {
    if (auto device = deviceConditionError(error)) return *device;
    return error == DosError::accessDenied ? pathFileAccessError : fileNotFound;
}

int changeDirectoryError(DosError error) {
    if (auto device = deviceConditionError(error)) return *device;
    // The fallback differs from deleteError's: pathNotFound stays pathNotFound here but becomes
    // fileNotFound there.
    return error == DosError::accessDenied ? pathFileAccessError : pathNotFound;
}

}  // namespace services
