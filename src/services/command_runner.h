#pragma once
// Hands one command line to the command interpreter named by COMSPEC and
// waits for it. The interpreter and what it runs use the console directly;
// what they change (the current drive and directories) holds afterwards.

#include <source_location>
#include <string>
#include <string_view>

#include "dos/session.h"

namespace services {

constexpr std::size_t kLongestCommandLine = 124;

// The interpreter's command tail: "/C " and the line; empty for an empty line.
std::string commandTail(std::string_view commandLine);

// The value of the first environment string that starts with exactly
// "COMSPEC=", or "\COMMAND.COM" when there is none.
std::string interpreterProgram(char* const* environment);

// Runs the line through the DOS layer's launcher (dos/program_launch.h), with
// the interpreter held to the DOS PATH in its command search (nothing in the
// current directory is run: dos::kCommandSearchVariable), and
// returns the interpreter's exit status (128 + the signal when a signal ended
// it, 255 when the wait saw neither). A line over 124 characters raises RunError 5 and
// starts nothing; a failed start raises 7 when memory ran out, 5 otherwise.
int runCommand(dos::Session& session, std::string_view commandLine,
               std::source_location where = std::source_location::current());

// True once a command of this process was ended by Ctrl-C (SIGINT, which the
// launcher keeps from kavren itself while the command runs).
bool anyCommandEndedByBreak();

}  // namespace services
