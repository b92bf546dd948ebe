#pragma once
// The one way the archivers turn a failed call on an open DOS file into an
// exception: a ToolError whose message names the file and what was done, and
// says "insufficient disk space" for a write that found no room. (The
// codecs' streams over open files throw archive::DosFileError, a
// std::system_error, with the same message: archive/io/dos_file_stream.h.)

#include <string>

#include "dos/file.h"
#include "tools/common/program.h"

namespace tools {

inline void checkFileCall(dos::DosError error, const dos::File& file, const std::string& what) {
    if (error == dos::DosError::none) return;
    throw ToolError(what + ": " + (file.diskFull() ? "insufficient disk space" : dos::describe(error)));
}

}  // namespace tools
