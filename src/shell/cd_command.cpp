// CD / CHDIR and the drive change "A:".

#include "shell/command_line.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"

namespace shell {

int changeDrive(CommandContext& context, char drive) {
    if (context.session.setCurrentDrive(drive) != dos::DosError::none) {
        context.console.err.line(message::invalidDrive);
        return commandFailed;
    }
    return commandSucceeded;
}

// CD alone, or CD with a bare drive, prints that drive's current directory;
// CD with a path changes the current directory of the drive the path names
// and never the current drive.
int runChangeDirectory(CommandContext& context, std::string_view tail) {
    dos::Session& session = context.session;
    CommandArguments arguments = classifyArguments(tail);
    if (arguments.paths.empty()) {
        context.console.out.line(session.currentDirectory(session.currentDrive()));
        return commandSucceeded;
    }
    const std::string& target = arguments.paths.front();
    if (dos::isBareDrive(target)) {
        context.console.out.line(session.currentDirectory(target[0]));
        return commandSucceeded;
    }
    dos::DosError error = session.changeDirectory(dos::asDirectory(target));
    if (error == dos::DosError::none) return commandSucceeded;
    context.console.err.line(error == dos::DosError::invalidDrive ? message::invalidDrive : message::invalidDirectory);
    return commandFailed;
}

}  // namespace shell
