// Session::runProgram: the one way a program of a DOS run starts another.

#include "dos/program_launch.h"

#include <signal.h>
#include <spawn.h>

#include <cerrno>

#include "detail/child_process.h"
#include "detail/path_resolver.h"
#include "detail/session_state.h"
#include "dos/session.h"

extern char** environ;

namespace dos {

namespace {

// SIGINT and SIGQUIT ignored for as long as the object lives, as system()
// ignores them while it waits.
class IgnoredInterrupts {
public:
    IgnoredInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &previousInterrupt_);
        sigaction(SIGQUIT, &ignore, &previousQuit_);
    }
    ~IgnoredInterrupts() {
        sigaction(SIGINT, &previousInterrupt_, nullptr);
        sigaction(SIGQUIT, &previousQuit_, nullptr);
    }
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousQuit_ {};
};

DosError startError(int error) {
    switch (error) {
    case ENOENT: return DosError::fileNotFound;
    case ENOTDIR: return DosError::pathNotFound;
    case EACCES:
    case EPERM: return DosError::accessDenied;
    case ENOEXEC: return DosError::invalidFormat;
    case ENOMEM:
    case EAGAIN: return DosError::insufficientMemory;
    default: return DosError::generalFailure;
    }
}

// Starts the host program and waits for it; the exit, or why it did not start.
ProgramExit spawnAndWait(const std::string& hostProgram, std::vector<std::string> argv,
                         const std::string& workingDirectory) {
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    detail::ChildSettings settings;
    settings.workIn(workingDirectory);
    IgnoredInterrupts ignored;
    pid_t child = 0;
    const int error =
        posix_spawn(&child, hostProgram.c_str(), &settings.actions, &settings.attributes, pointers.data(), environ);
    if (error != 0) return {startError(error), 0};
    return {DosError::none, detail::waitForExit(child)};
}

}  // namespace

ProgramExit Session::runProgram(const ProgramLaunch& launch) {
    ProgramExit exit;
    {
        const detail::PathResolver resolver = state_->resolver();
        auto program = resolver.locate(launch.program);
        const auto directory = resolver.currentDirectory(currentDrive());
        if (!program) {
            exit.startError = program.error;
        } else if (!program.value.resolved.exists) {
            exit.startError = DosError::fileNotFound;
        } else if (program.value.resolved.isDirectory || !program.value.resolved.deviceName.empty()) {
            exit.startError = DosError::accessDenied;
        } else if (!directory) {
            exit.startError = DosError::currentDirectory;
        } else {
            const auto hostProgram = program.value.storage->hostPath(program.value.stored);
            // A current directory inside a diskette image has no host place: the program
            // learns it from the shared state and starts in the DOS home.
            const auto hostDirectory = resolver.storage(currentDrive()).hostPath(directory.value.stored)
                                           .value_or(state_->shared.home);
            if (!hostProgram) {
                exit.startError = DosError::invalidFunction;  // a program inside an image cannot be started
            } else {
                std::vector<std::string> argv{launch.shownName.empty() ? program.value.resolved.dosPath : launch.shownName};
                argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
                exit = spawnAndWait(hostProgram->string(), std::move(argv), hostDirectory.string());
            }
        }
    }
    reload();
    return exit;
}

}  // namespace dos
