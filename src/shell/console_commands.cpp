// ECHO, VER, CLS, EXIT and REM.

#include "dos/ascii_case.h"
#include "shell/command_line.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"
#include "terminal/terminal_capabilities.h"

namespace shell {

// ECHO alone tells whether commands are echoed; ECHO ON and ECHO OFF set it;
// anything else is printed. The character right after ECHO only separates,
// so "ECHO." prints an empty line.
int runEcho(CommandContext& context, std::string_view tail) {
    std::string_view rest = tail.empty() ? tail : tail.substr(1);
    bool separated = !tail.empty() && isSeparator(tail.front());
    if (separated) rest = skipBlanks(rest);
    if (tail.empty() || (separated && rest.empty())) {
        context.console.out.line(context.state.echoOn ? message::echoIsOn : message::echoIsOff);
        return commandSucceeded;
    }
    std::string word = dos::toUpperAscii(rest);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
    if (separated && (word == "ON" || word == "OFF")) {
        context.state.echoOn = word == "ON";
        return commandSucceeded;
    }
    context.console.out.line(rest);
    return commandSucceeded;
}

int runVersion(CommandContext& context, std::string_view) {
    context.console.out.line();
    context.console.out.line("kavren-command " KAVREN_VERSION ", DOS Version 3.30");
    context.console.out.line();
    return commandSucceeded;
}

// By the terminal's own sequence; to a file or a pipe, nothing.
int runClearScreen(CommandContext& context, std::string_view) {
    context.console.out.write(terminal::clearScreenSequence(context.console.out.fd()));
    return commandSucceeded;
}

int runExit(CommandContext& context, std::string_view) {
    context.state.exitRequested = true;
    return commandSucceeded;
}

int runRemark(CommandContext&, std::string_view) { return commandSucceeded; }

}  // namespace shell
