#include "shell/external_program.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include "shell/internal_commands.h"
#include "shell/messages.h"

extern char** environ;

namespace shell {

namespace {

constexpr int signalStatusBase = 128;

std::string_view startFailureMessage(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return message::accessDenied;
        case ENOEXEC:
            return message::errorInExeFile;
        default:
            return message::badCommand;
    }
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return commandFailed;
    }
    if (WIFSIGNALED(status)) return signalStatusBase + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : commandFailed;
}

}  // namespace

int runExternalProgram(dos::Session& session, const FoundProgram& program, const std::vector<std::string>& arguments,
                       Console& console) {
    std::vector<char*> argv;
    std::string programName = program.dosPath;
    argv.push_back(programName.data());
    std::vector<std::string> argumentCopies = arguments;
    for (std::string& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string workingDirectory = session.hostCurrentDirectory().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    // The interpreter ignores SIGXFSZ for its own writes; a program gets the
    // usual disposition.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    int error = ::posix_spawn(&child, program.hostPath.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        console.err.line(startFailureMessage(error));
        return commandFailed;
    }
    int status = waitFor(child);
    session.reload();
    return status;
}

}  // namespace shell
