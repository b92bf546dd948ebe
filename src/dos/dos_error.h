#pragma once
// DOS error codes as the INT 21h services return them, including the
// critical-error conditions (INT 24h condition + 19). Every host failure is
// mapped to one of these, so callers can apply DOS's own error tables.

#include <string>
#include <system_error>

namespace dos {

enum class [[nodiscard]] DosError : int {
    none = 0,
    invalidFunction = 1,
    fileNotFound = 2,
    pathNotFound = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidHandle = 6,
    insufficientMemory = 8,
    invalidFormat = 11,
    invalidData = 13,
    invalidDrive = 15,
    currentDirectory = 16,
    notSameDevice = 17,
    noMoreFiles = 18,
    // Critical-error conditions (INT 24h condition code + 19).
    writeProtected = 19,
    unknownUnit = 20,
    driveNotReady = 21,
    unknownCommand = 22,
    dataError = 23,
    badRequestLength = 24,
    seekError = 25,
    unknownMedia = 26,
    sectorNotFound = 27,
    outOfPaper = 28,
    writeFault = 29,
    readFault = 30,
    generalFailure = 31,
    sharingViolation = 32,
    lockViolation = 33,
    invalidDiskChange = 34,
    fileExists = 80,
    cannotMake = 82,
};

// True for the critical-error conditions 19..31 and 34 (device errors).
bool isCriticalError(DosError error);

// A short English description, for messages of the programs.
std::string describe(DosError error);

// What a host operation was doing when it failed: the same errno means different
// DOS errors for different operations (EIO on write is a write fault, on read a
// read fault; EEXIST on make-directory is access denied).
enum class HostOperation { open, create, read, write, remove, makeDirectory, removeDirectory, changeDirectory, find, rename };

// Maps a host errno to the DOS error DOS would have reported.
DosError fromErrno(int error, HostOperation operation);

// DOS errors as std::error_code values (messages from describe()), for code
// that reports them by exception.
const std::error_category& errorCategory();

}  // namespace dos
