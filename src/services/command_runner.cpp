#include "services/command_runner.h"

#include <cstring>

#include "dos/exit_status.h"
#include "services/run_error.h"

extern char** environ;

namespace services {

namespace {

constexpr std::string_view kComspecPrefix = "COMSPEC=";

bool gCommandEndedByBreak = false;

}  // namespace

std::string commandTail(std::string_view commandLine) {
    if (commandLine.empty()) return {};
    return "/C " + std::string(commandLine);
}

std::string interpreterProgram(char* const* environment) {
    for (char* const* entry = environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, kComspecPrefix.data(), kComspecPrefix.size()) == 0)
            return *entry + kComspecPrefix.size();
    return "\\COMMAND.COM";
}

int runCommand(dos::Session& session, std::string_view commandLine, std::source_location where) {
    if (commandLine.size() > kLongestCommandLine) throw RunError(illegalFunctionCall, where);

    // The tail goes over unchanged as one argument: no splitting, no quoting,
    // and never through a host shell. As system() does, Ctrl-C meanwhile ends
    // the command, not kavren, which then carries on (and cleans up) as after
    // any failed command.
    dos::ProgramLaunch launch{.program = interpreterProgram(environ), .arguments = {}, .shownName = {}, .environment = {}};
    launch.shownName = launch.program;
    // The work directory holds what came out of an archive: the interpreter
    // looks for programs along PATH alone, and the line stays as it is.
    launch.environment.push_back(std::string(dos::kCommandSearchVariable) + "=" + std::string(dos::kSearchPathOnly));
    if (std::string tail = commandTail(commandLine); !tail.empty()) launch.arguments.push_back(std::move(tail));
    const dos::ProgramExit exit = session.runProgram(launch);
    if (!exit.started()) {
        throw RunError(exit.startError == dos::DosError::insufficientMemory ? outOfMemory : illegalFunctionCall, where);
    }
    if (exit.status == dos::exitBreak) gCommandEndedByBreak = true;
    return exit.status;
}

bool anyCommandEndedByBreak() { return gCommandEndedByBreak; }

}  // namespace services
