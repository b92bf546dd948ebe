#include "shell/program_main.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "dos/exit_status.h"
#include "dos/program_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "options/option_parser.h"
#include "shell/interpreter.h"
#include "shell/invocation.h"

namespace shell {

int programMain(int argc, char** argv) {
    // Messages name the program as it was started: its host name from a host
    // shell, COMMAND.COM inside a DOS run.
    const std::string name = dos::programName(argc > 0 ? argv[0] : "", "kavren-command");
    Invocation invocation = parseInvocation(std::vector<std::string>(argv + 1, argv + argc));
    if (invocation.mode == Invocation::Mode::usageError) {
        std::fputs(options::usageErrorLines(name, invocation.line).c_str(), stderr);
        return dos::exitError;
    }
    if (invocation.mode == Invocation::Mode::help) {
        std::fputs(usageText(name).c_str(), stdout);
        return dos::exitSuccess;
    }
    if (invocation.mode == Invocation::Mode::version) {
        std::fputs(options::versionLine("kavren-command").c_str(), stdout);
        return dos::exitSuccess;
    }
    // COPY stages its destination files: Ctrl-C, SIGTERM or SIGHUP removes the
    // one being written, and a file-size limit is a write error that COPY
    // cleans up after and reports, not a signal that ends the interpreter.
    dos::StagedFile::removeOnTerminatingSignals();
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        dos::Session session;
        std::fputs(dos::warningLines(session.brokenDriveLinks(), name).c_str(), stderr);
        Console console;
        Interpreter interpreter(session, console);
        if (invocation.mode == Invocation::Mode::oneLine) return interpreter.runLastLine(invocation.line);
        return interpreter.runInteractive(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return dos::exitNotAllDone;
    }
}

}  // namespace shell
