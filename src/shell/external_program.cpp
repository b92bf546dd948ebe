/*
 * Starts a program that the command search found, through the session, and turns the outcome into
 * the command's exit status, with a message on standard error when the start fails.
 */
#include "shell/external_program.h"

#include "shell/internal_commands.h"
#include "shell/messages.h"

namespace shell {

namespace {

std::string_view startFailureMessage(dos::DosError error) {
    switch (error) {
        case dos::DosError::accessDenied:
            return message::accessDenied;
        case dos::DosError::invalidFormat:
            return message::errorInExeFile;
        // Any other refusal, a missing file included, reads like a mistyped command name.
        default:
            return message::badCommand;
    }
}

}  // namespace

int runExternalProgram(dos::Session& session, const FoundProgram& program, const std::vector<std::string>& arguments,
                       Console& console, bool inPlace) {
    const dos::ProgramLaunch launch{.program = program.dosPath, .arguments = arguments, .shownName = {}, .environment = {}};
    const dos::ProgramExit exit = inPlace ? session.runProgramInPlace(launch) : session.runProgram(launch);
    // A program may itself exit with the value of commandFailed, so only the message tells a
    // failed start apart.
    if (!exit.started()) {
        console.err.line(startFailureMessage(exit.startError));
        return commandFailed;
    }
    return exit.status;
}

}  // namespace shell
