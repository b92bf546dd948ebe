#pragma once
// How the launcher finds and starts a built-in program (dos/built_in_program.h).
// Internal to the DOS layer.

#include <string>
#include <vector>

#include "dos/built_in_program.h"

namespace dos::detail {

// The built-in registered for the host program file `hostProgram`, or null:
// none is, or this process runs more than one thread.
ProgramMain builtInFor(const std::string& hostProgram);

// Turns this process into the built-in program as an exec would turn it into
// the program file: in the directory `directory` (a descriptor, which is
// closed), with `argv` and `environment`, signals and descriptors as
// dos/built_in_program.h says. Never returns: ends this process with main's
// status.
[[noreturn]] void becomeBuiltIn(ProgramMain main, std::vector<std::string> argv, std::vector<std::string> environment,
                                int directory) noexcept;

}  // namespace dos::detail
