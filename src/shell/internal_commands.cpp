/*
 * Maps command names to handlers and holds two argument checks. The interpreter looks the name up,
 * runs the drive check if the entry asks for it, and then calls the handler. DEL, REN and TYPE
 * check their path count themselves.
 */
#include "shell/internal_commands.h"

#include "shell/command_line.h"
#include "dos/dos_path_text.h"
#include "shell/messages.h"

namespace shell {

namespace {

// With false the tail goes to the handler unchecked, so an unmapped drive in PATH or REM text does
// not stop the command.
constexpr InternalCommandEntry commands[] = {
    {"CD", runChangeDirectory, true},
    {"CHDIR", runChangeDirectory, true},
    {"CLS", runClearScreen, false},
    {"COPY", runCopy, true},
    {"DEL", runDelete, true},
    {"DIR", runDirectoryListing, true},
    {"ECHO", runEcho, false},
    {"ERASE", runDelete, true},
    {"EXIT", runExit, false},
    {"MD", runMakeDirectory, true},
    {"MKDIR", runMakeDirectory, true},
    {"PATH", runPath, false},
    {"RD", runRemoveDirectory, true},
    {"REM", runRemark, false},
    {"REN", runRename, true},
    {"RENAME", runRename, true},
    {"RMDIR", runRemoveDirectory, true},
    {"SET", runSet, false},
    {"TYPE", runType, true},
    {"VER", runVersion, false},
};

}  // namespace

// The match is exact, so "dir" finds nothing. The pointer refers to the static table and stays
// valid.
const InternalCommandEntry* findInternalCommand(std::string_view name) {
    for (const InternalCommandEntry& entry : commands) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Only a minimum: REN A B C passes with a count of 2.
bool requirePaths(CommandContext& context, const std::vector<std::string>& paths, std::size_t count) {
    if (paths.size() >= count) return true;
    context.console.err.line(message::invalidParameterCount);
    return false;
}

bool checkDriveArguments(CommandContext& context, std::string_view tail) {
    for (const std::string& argument : splitArguments(tail)) {
        char drive = dos::explicitDrive(argument);
        if (drive && !context.session.driveExists(drive)) {
            context.console.err.line(message::invalidDrive);
            return false;
        }
    }
    return true;
}

}  // namespace shell
