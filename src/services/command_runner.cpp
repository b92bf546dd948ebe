#include "services/command_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "services/run_error.h"

extern char** environ;

namespace services {

namespace {

constexpr std::string_view kComspecPrefix = "COMSPEC=";

// The host program behind the DOS path of the interpreter.
std::string hostProgram(const dos::Session& session, const std::string& dosProgram, std::source_location where) {
    dos::Result<dos::ResolvedPath> resolved = session.resolve(dosProgram);
    if (!resolved || !resolved.value.exists || resolved.value.isDirectory || !resolved.value.deviceName.empty())
        throw RunError(illegalFunctionCall, where);
    return resolved.value.hostPath.string();
}

// SIGINT and SIGQUIT ignored for as long as the object lives.
struct IgnoredInterrupts {
    IgnoredInterrupts() {
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGQUIT);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &previousInterrupt);
        sigaction(SIGQUIT, &ignore, &previousQuit);
    }
    ~IgnoredInterrupts() {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGQUIT, &previousQuit, nullptr);
    }
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

    sigset_t signals;
    struct sigaction previousInterrupt {};
    struct sigaction previousQuit {};
};

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 255;
}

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

    std::string tail = commandTail(commandLine);
    std::string dosProgram = interpreterProgram(environ);
    std::string program = hostProgram(session, dosProgram, where);

    // The tail goes over unchanged as one argument: no splitting, no quoting,
    // and never through a host shell.
    std::vector<char*> argv{dosProgram.data()};
    if (!tail.empty()) argv.push_back(tail.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string workingDirectory = session.hostCurrentDirectory().string();
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    // As system() does: while the command runs, Ctrl-C ends the command, not
    // kavren, which then carries on (and cleans up) as after any failed command.
    IgnoredInterrupts ignored;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &ignored.signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child;
    int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throw RunError(error == ENOMEM ? outOfMemory : illegalFunctionCall, where);

    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    session.reload();
    return exitStatusOf(waitStatus);
}

}  // namespace services
