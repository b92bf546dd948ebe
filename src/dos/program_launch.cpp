// Session::runProgram and runProgramInPlace: the one way a program of a DOS
// run starts another.

#include "dos/program_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "detail/built_in_start.h"
#include "detail/child_process.h"
#include "detail/path_resolver.h"
#include "detail/session_state.h"
#include "dos/exit_status.h"
#include "dos/session.h"
#include "dos/unique_fd.h"

extern char** environ;

namespace dos {

namespace fs = std::filesystem;

namespace {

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

// What it takes to start a launch's program, or why it cannot be started.
struct StartPlan {
    DosError startError = DosError::none;
    std::string hostProgram;
    std::vector<std::string> argv;
    std::string hostDirectory;
    std::vector<std::string> environment;
};

// This process's environment with the launch's variables over it.
std::vector<std::string> environmentOf(const ProgramLaunch& launch) {
    std::vector<std::string> environment;
    const auto setByLaunch = [&](std::string_view entry) {
        for (const std::string& own : launch.environment) {
            const std::size_t equals = own.find('=');
            if (entry.substr(0, entry.find('=')) == std::string_view(own).substr(0, equals)) return true;
        }
        return false;
    };
    for (char** entry = environ; entry && *entry; ++entry)
        if (!setByLaunch(*entry)) environment.emplace_back(*entry);
    environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
    return environment;
}

StartPlan planStart(const detail::PathResolver& resolver, char currentDrive, const fs::path& home,
                    const ProgramLaunch& launch) {
    StartPlan plan;
    auto program = resolver.locate(launch.program);
    const auto directory = resolver.currentDirectory(currentDrive);
    if (!program) {
        plan.startError = program.error;
    } else if (!program.value.resolved.exists) {
        plan.startError = DosError::fileNotFound;
    } else if (program.value.resolved.isDirectory || !program.value.resolved.deviceName.empty()) {
        plan.startError = DosError::accessDenied;
    } else if (!directory) {
        plan.startError = DosError::currentDirectory;
    } else if (const auto hostProgram = program.value.storage->hostPath(program.value.stored); !hostProgram) {
        plan.startError = DosError::invalidFunction;  // a program inside an image cannot be started
    } else {
        plan.hostProgram = hostProgram->string();
        // A current directory inside a diskette image has no host place: the program
        // learns it from the shared state and starts in the DOS home.
        plan.hostDirectory = resolver.storage(currentDrive).hostPath(directory.value.stored).value_or(home).string();
        plan.argv.push_back(launch.shownName.empty() ? program.value.resolved.dosPath : launch.shownName);
        plan.argv.insert(plan.argv.end(), launch.arguments.begin(), launch.arguments.end());
        plan.environment = environmentOf(launch);
    }
    return plan;
}

// The signals the starter holds off while its program runs: the end of the
// program (SIGCHLD), and those that would end the starter.
sigset_t heldWhileWaiting() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    return held;
}

// Waits for the child. SIGINT and SIGQUIT typed at the terminal reach it
// there and are ignored here, as system() ignores them. A SIGINT, SIGTERM or
// SIGHUP that a process sent to this one is passed on to the child, so that
// a signal sent to the starter alone ends what it runs too; once the child
// has ended, those and any SIGTERM or SIGHUP are raised again for this
// process, whose own handling (a noted stop, the removal of its staged files)
// then follows. The caller holds `held` off (blocked) all along.
int waitPassingOnSignals(pid_t child, const sigset_t& held, std::vector<int>& raiseAfter) {
    for (;;) {
        int waitStatus = 0;
        const pid_t ended = ::waitpid(child, &waitStatus, WNOHANG);
        if (ended == child) return detail::exitStatusOf(waitStatus);
        if (ended < 0 && errno != EINTR) return exitUnknown;
        siginfo_t info {};
        const int signal = ::sigwaitinfo(&held, &info);
        if (signal <= 0 || signal == SIGCHLD || signal == SIGQUIT) continue;
        const bool sent = info.si_code != SI_KERNEL;  // by a process, not by the terminal
        if (sent) ::kill(child, signal);
        const bool endsTheStarter = sent || signal == SIGTERM || signal == SIGHUP;
        if (endsTheStarter && std::find(raiseAfter.begin(), raiseAfter.end(), signal) == raiseAfter.end())
            raiseAfter.push_back(signal);
    }
}

// Starts the program: a built-in in a forked copy of this process (which
// starts in `directory`), any other from its file. 0, or the errno of the failure.
int startChild(StartPlan& plan, ProgramMain builtIn, int directory, pid_t& child) {
    if (builtIn) {
        std::fflush(nullptr);  // else the copy would write this process's pending output again
        child = ::fork();
        if (child == 0) detail::becomeBuiltIn(builtIn, std::move(plan.argv), std::move(plan.environment), directory);
        return child < 0 ? errno : 0;
    }
    std::vector<char*> pointers = detail::pointersTo(plan.argv);
    std::vector<char*> environment = detail::pointersTo(plan.environment);
    detail::ChildSettings settings;
    settings.workIn(plan.hostDirectory);
    return posix_spawn(&child, plan.hostProgram.c_str(), &settings.actions, &settings.attributes, pointers.data(),
                       environment.data());
}

// Starts the program and waits for it; the exit, or why it did not start.
ProgramExit startAndWait(StartPlan& plan) {
    const ProgramMain builtIn = detail::builtInFor(plan.hostProgram);
    const UniqueFd directory(builtIn ? ::open(plan.hostDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
    if (builtIn && !directory) return ProgramExit{startError(errno), 0};
    const sigset_t held = heldWhileWaiting();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    pid_t child = 0;
    const int error = startChild(plan, builtIn, directory.get(), child);
    std::vector<int> raiseAfter;
    const ProgramExit exit = error != 0 ? ProgramExit{startError(error), 0}
                                        : ProgramExit{DosError::none, waitPassingOnSignals(child, held, raiseAfter)};
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    for (int signal : raiseAfter) ::raise(signal);
    return exit;
}

}  // namespace

ProgramExit Session::runProgram(const ProgramLaunch& launch) {
    if (const DosError error = shareState(); error != DosError::none) return ProgramExit{error, 0};
    ProgramExit exit;
    {
        StartPlan plan = planStart(state_->resolver(), currentDrive(), state_->shared.home, launch);
        exit = plan.startError == DosError::none ? startAndWait(plan) : ProgramExit{plan.startError, 0};
    }
    reload();
    return exit;
}

ProgramExit Session::runProgramInPlace(const ProgramLaunch& launch) {
    // The process that began the run has the run's record to remove, and
    // image copies to keep or drop, once the program has ended.
    if (beganRun_ || !state_->privateImages.empty()) return runProgram(launch);
    ProgramExit exit;
    {
        StartPlan plan = planStart(state_->resolver(), currentDrive(), state_->shared.home, launch);
        const ProgramMain builtIn = plan.startError == DosError::none ? detail::builtInFor(plan.hostProgram) : nullptr;
        if (builtIn) {
            const int directory = ::open(plan.hostDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (directory >= 0) detail::becomeBuiltIn(builtIn, std::move(plan.argv), std::move(plan.environment), directory);
            plan.startError = startError(errno);
        } else if (plan.startError == DosError::none) {
            std::vector<char*> pointers = detail::pointersTo(plan.argv);
            std::vector<char*> environment = detail::pointersTo(plan.environment);
            plan.startError = startError(
                detail::replaceThisProcess(plan.hostProgram, pointers.data(), environment.data(), plan.hostDirectory));
        }
        exit.startError = plan.startError;
    }
    reload();
    return exit;
}

}  // namespace dos
