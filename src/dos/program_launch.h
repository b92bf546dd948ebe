#pragma once
// What it takes to run a program of a DOS run as a host process, and what
// comes back (Session::runProgram, and Session::runProgramInPlace, which
// starts it in the place of the process that asks). One rule for every
// program that starts another (the interpreter's external programs, the
// conversion's command lines):
//  - the program is a DOS path, resolved by the layer; argv[0] is that path
//    as DOS names it (or `shownName`), then the arguments, unchanged: no
//    splitting, no quoting, never a host shell;
//  - the working directory is the current DOS directory, the environment
//    this process's (the DOS environment), with the launch's own variables
//    set for the program alone;
//  - while it runs, this process ignores the SIGINT and SIGQUIT a terminal
//    sends, as system() does, so that Ctrl-C ends the program and its
//    starter carries on; a SIGINT, SIGTERM or SIGHUP that a process sent
//    to the starter is passed on to the program and, once it has ended,
//    raised again for the starter, as is a SIGHUP or SIGTERM of the terminal
//    (so nothing the starter started outlives it); the child starts with the
//    default action for SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ whatever this
//    process does with them;
//  - afterwards the shared DOS state is read again (the program may have
//    changed the current drive or directories);
//  - a program file that is one of this executable's built-in programs
//    (dos/built_in_program.h) runs as that built-in, by the same rules.

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"

namespace dos {

struct ProgramLaunch {
    std::string program;                 // DOS path of the program file: "C:\DOS\DWC.EXE", "\COMMAND.COM"
    std::vector<std::string> arguments;  // argv[1] on
    std::string shownName;               // argv[0] when not empty, else the program's DOS path
    std::vector<std::string> environment;  // "NAME=value": set for the program alone, over this process's
};

// The variable that holds an interpreter to the DOS PATH: with the value
// kSearchPathOnly its command search never looks in the current directory,
// nor runs a program named by a path that starts there, and every program it
// starts inherits the rule. The conversion sets it for its command lines, which
// run in a work directory full of what came out of an archive.
inline constexpr std::string_view kCommandSearchVariable = "KAVREN_COMMAND_SEARCH";
inline constexpr std::string_view kSearchPathOnly = "PATH";

struct ProgramExit {
    // none when the program ran; fileNotFound or pathNotFound when there is
    // no such program file, accessDenied when it may not be run,
    // invalidFormat when the host cannot run it (no executable format),
    // insufficientMemory when no process could be made, generalFailure else.
    DosError startError = DosError::none;
    // Its exit code; 128 + the signal that ended it; dos::exitUnknown.
    int status = 0;

    bool started() const { return startError == DosError::none; }
};

}  // namespace dos
