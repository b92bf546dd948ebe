#include "shell/external_program.h"

#include <cerrno>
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
    pid_t child = 0;
    int error = ::posix_spawn(&child, program.hostPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        console.err.line(startFailureMessage(error));
        return commandFailed;
    }
    int status = waitFor(child);
    session.reload();
    return status;
}

}  // namespace shell
