#pragma once
// Running a .COM or .EXE program: a host process of the resolved host file,
// never through a host shell.

#include <string>
#include <vector>

#include "dos/session.h"
#include "shell/command_search.h"
#include "shell/dos_text_output.h"

namespace shell {

// Starts the program through the DOS layer's launcher (dos/program_launch.h:
// argv {DOS path, arguments...}, the current DOS directory, the DOS
// environment, the shared state read again afterwards). Returns its exit
// status, 128 + the signal that ended it, 255 for a wait that saw neither,
// or 1 (with a message) when it could not be started. `inPlace`: the
// program takes this process's place (Session::runProgramInPlace), and
// this returns only when it could not be started.
int runExternalProgram(dos::Session& session, const FoundProgram& program, const std::vector<std::string>& arguments,
                       Console& console, bool inPlace);

}  // namespace shell
