#pragma once
// The one way the archivers turn a failed call on an open DOS file into an
// exception: archive::DosFileError (a std::system_error with the DOS error),
// its message naming the file and what was done, and "insufficient disk
// space" for a write that found no room.

#include <string>

#include "archive/io/dos_file_stream.h"
#include "dos/file.h"

namespace tools {

inline void checkFileCall(dos::DosError error, const dos::File& file, const std::string& what) {
    if (error == dos::DosError::none) return;
    throw archive::DosFileError(error, file.diskFull(), what + ": " + (file.diskFull() ? "insufficient disk space" : dos::describe(error)));
}

}  // namespace tools
