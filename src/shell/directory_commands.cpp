// MD / MKDIR and RD / RMDIR.

#include "shell/command_line.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"

namespace shell {

int runMakeDirectory(CommandContext& context, std::string_view tail) {
    CommandArguments arguments = classifyArguments(tail);
    if (!requirePaths(context, arguments.paths, 1)) return commandFailed;
    if (context.session.makeDirectory(dos::asDirectory(arguments.paths.front())) != dos::DosError::none) {
        context.console.err.line(message::unableToCreateDirectory);
        return commandFailed;
    }
    return commandSucceeded;
}

// Every refusal (missing, not a directory, not empty, a current directory, the
// root) gets the same two lines.
int runRemoveDirectory(CommandContext& context, std::string_view tail) {
    CommandArguments arguments = classifyArguments(tail);
    if (!requirePaths(context, arguments.paths, 1)) return commandFailed;
    if (context.session.removeDirectory(dos::asDirectory(arguments.paths.front())) != dos::DosError::none) {
        context.console.err.line(message::removeDirectoryFailed1);
        context.console.err.line(message::removeDirectoryFailed2);
        return commandFailed;
    }
    return commandSucceeded;
}

}  // namespace shell
