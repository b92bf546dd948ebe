#pragma once
// The whole interpreter (kavren-command, C:\COMMAND.COM), as its main() and
// as kavren's built-in (dos/built_in_program.h): the invocation, the signal
// actions, the session and the exit status.

namespace shell {

int programMain(int argc, char** argv);

}  // namespace shell
