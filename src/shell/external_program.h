#pragma once
// Running a .COM or .EXE program: a host process of the resolved host file,
// never through a host shell.

#include <string>
#include <vector>

#include "dos/session.h"
#include "shell/command_search.h"
#include "shell/dos_text_output.h"

namespace shell {

// Starts the program with argv {DOS path, arguments...}, the host path of the
// current DOS directory as its working directory and this process's
// environment (the DOS environment), waits for it and re-reads the shared DOS
// state it may have changed. Returns its exit status, 128 + the signal that
// ended it, or 1 (with a message) when it could not be started.
int runExternalProgram(dos::Session& session, const FoundProgram& program, const std::vector<std::string>& arguments,
                       Console& console);

}  // namespace shell
