/*
 * Translates between three views of a failure: host errno values, DOS error codes and English
 * text. fromErrno picks the code from the errno and, where one errno has several DOS meanings,
 * from the operation that failed. describe turns a code into text, and errorCategory lends that
 * text to std::error_code. Apart from the one category object, nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "dos/dos_error.h"

#include <cerrno>

namespace dos {

bool isCriticalError(DosError error) {
    const int code = static_cast<int>(error);
    // Codes 32 and 33, the sharing and lock violations, lie between the range and 34 and give
    // false, so the test cannot become one range up to 34.
    return (code >= 19 && code <= 31) || error == DosError::invalidDiskChange;
}

std::string describe(DosError error) {
    switch (error) {
    case DosError::none: return "No error";
    case DosError::invalidFunction: return "Invalid function";
    case DosError::fileNotFound: return "File not found";
    case DosError::pathNotFound: return "Path not found";
    case DosError::tooManyOpenFiles: return "Too many open files";
    case DosError::accessDenied: return "Access denied";
    case DosError::invalidHandle: return "Invalid handle";
    case DosError::insufficientMemory: return "Insufficient memory";
    case DosError::invalidFormat: return "Invalid format";
    case DosError::invalidData: return "Invalid data";
    case DosError::invalidDrive: return "Invalid drive specification";
    case DosError::currentDirectory: return "Attempt to remove the current directory";
    case DosError::notSameDevice: return "Not same device";
    case DosError::noMoreFiles: return "No more files";
    case DosError::writeProtected: return "Write protect error";
    case DosError::unknownUnit: return "Invalid unit";
    case DosError::driveNotReady: return "Not ready";
    case DosError::unknownCommand: return "Invalid device request";
    case DosError::dataError: return "Data error";
    case DosError::badRequestLength: return "Invalid device request parameters";
    case DosError::seekError: return "Seek error";
    case DosError::unknownMedia: return "Invalid media type";
    case DosError::sectorNotFound: return "Sector not found";
    case DosError::outOfPaper: return "Printer out of paper error";
    case DosError::writeFault: return "Write fault error";
    case DosError::readFault: return "Read fault error";
    case DosError::generalFailure: return "General failure";
    case DosError::sharingViolation: return "Sharing violation";
    case DosError::lockViolation: return "Lock violation";
    case DosError::invalidDiskChange: return "Invalid disk change";
    case DosError::fileExists: return "File exists";
    case DosError::cannotMake: return "Cannot make directory entry";
    }
    // Reached by a value that has no enumerator, which a cast from int can produce: 7 gives "Error
    // 7". With no default above, compilers can warn when a new enumerator lacks its text.
    return "Error " + std::to_string(static_cast<int>(error));
}

namespace {

bool isDirectoryOperation(HostOperation operation) {
    return operation == HostOperation::makeDirectory || operation == HostOperation::removeDirectory ||
           operation == HostOperation::changeDirectory || operation == HostOperation::find;
}

// Splits EIO by direction. Creating counts as writing; an operation that is neither, such as open
// or find, gets the general code 31. Each result is in the critical range.
DosError ioError(HostOperation operation) {
    switch (operation) {
    case HostOperation::write:
    case HostOperation::create: return DosError::writeFault;
    case HostOperation::read: return DosError::readFault;
    default: return DosError::generalFailure;
    }
}

}  // namespace

DosError fromErrno(int error, HostOperation operation) {
    switch (error) {
    case 0: return DosError::none;
    // ENOENT does not say whether the last name or a directory before it is missing, so the
    // operation decides: open, remove and rename give 2, while find and changeDirectory give 3.
    case ENOENT: return isDirectoryOperation(operation) ? DosError::pathNotFound : DosError::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY: return DosError::accessDenied;
    case EEXIST:
        // DOS's make-directory and rename answer "access denied" for an
        // existing name; only create-new has its own code.
        return operation == HostOperation::makeDirectory || operation == HostOperation::rename
                   ? DosError::accessDenied
                   : DosError::fileExists;
    case EROFS: return DosError::writeProtected;
    case ENOMEDIUM: return DosError::driveNotReady;
    case ENXIO:
    case ENODEV: return DosError::unknownUnit;
    case EIO: return ioError(operation);
    // A full disk, an exceeded quota and a file grown too large become 29 whatever the operation,
    // so isCriticalError is true for them.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosError::writeFault;
    case EBUSY:
    case ETXTBSY: return DosError::sharingViolation;
    case EMFILE:
    case ENFILE: return DosError::tooManyOpenFiles;
    case ENOMEM: return DosError::insufficientMemory;
    case EXDEV: return DosError::notSameDevice;
    case EBADF: return DosError::invalidHandle;
    // An errno not listed becomes 31, never none, so a failure cannot pass for success; it also
    // counts as critical.
    default: return DosError::generalFailure;
    }
}

const std::error_category& errorCategory() {
    class Category : public std::error_category {
    public:
        const char* name() const noexcept override { return "dos"; }
        // The cast is defined for every int because DosError has int as its fixed underlying type;
        // describe handles values without a name.
        std::string message(int code) const override { return describe(static_cast<DosError>(code)); }
    };
    // Error categories compare by address, so all codes must share this one object. It is built on
    // the first call, and that is thread-safe.
    static const Category category;
    return category;
}

}  // namespace dos
