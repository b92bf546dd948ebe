#pragma once
// The internal commands: what each gets to work with, and the table the
// interpreter looks a command name up in before it searches for a program.

#include <string>
#include <string_view>
#include <vector>

#include "dos/exit_status.h"
#include "dos/session.h"
#include "shell/dos_text_output.h"

namespace shell {

inline constexpr int commandSucceeded = dos::exitSuccess;
inline constexpr int commandFailed = dos::exitNotAllDone;

// What lasts from one command to the next within one interpreter.
struct ShellState {
    bool echoOn = true;
    bool exitRequested = false;
};

struct CommandContext {
    dos::Session& session;
    Console& console;
    ShellState& state;
    int inputFd = 0;  // where DEL reads the answer to its question
};

// Runs a command with its tail (everything after the command name, leading
// separator included, redirections removed) and returns its exit status.
using InternalCommand = int (*)(CommandContext& context, std::string_view tail);

struct InternalCommandEntry {
    std::string_view name;
    InternalCommand run;
    bool checksDrives;  // an unmapped drive argument is refused with the invalid-drive message before the command runs
};

// The entry for an upper-case command name, or nullptr.
const InternalCommandEntry* findInternalCommand(std::string_view name);

// Checks the drives that the arguments in `tail` name; prints the message and
// returns false for the first unmapped one.
bool checkDriveArguments(CommandContext& context, std::string_view tail);

// True when the command got at least `count` paths; otherwise prints
// "Invalid number of parameters".
bool requirePaths(CommandContext& context, const std::vector<std::string>& paths, std::size_t count);

// The drive change "A:".
int changeDrive(CommandContext& context, char drive);

int runChangeDirectory(CommandContext& context, std::string_view tail);  // CD, CHDIR
int runDirectoryListing(CommandContext& context, std::string_view tail); // DIR
int runMakeDirectory(CommandContext& context, std::string_view tail);    // MD, MKDIR
int runRemoveDirectory(CommandContext& context, std::string_view tail);  // RD, RMDIR
int runCopy(CommandContext& context, std::string_view tail);             // COPY
int runDelete(CommandContext& context, std::string_view tail);           // DEL, ERASE
int runRename(CommandContext& context, std::string_view tail);           // REN, RENAME
int runType(CommandContext& context, std::string_view tail);             // TYPE
int runSet(CommandContext& context, std::string_view tail);              // SET
int runPath(CommandContext& context, std::string_view tail);             // PATH
int runEcho(CommandContext& context, std::string_view tail);             // ECHO
int runVersion(CommandContext& context, std::string_view tail);          // VER
int runClearScreen(CommandContext& context, std::string_view tail);      // CLS
int runExit(CommandContext& context, std::string_view tail);             // EXIT
int runRemark(CommandContext& context, std::string_view tail);           // REM

}  // namespace shell
