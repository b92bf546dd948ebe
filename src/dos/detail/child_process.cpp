#include "child_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "dos/program_launch.h"

namespace dos::detail {

ChildSettings::ChildSettings() : flags_(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, signal);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    posix_spawnattr_setflags(&attributes, flags_);
}

ChildSettings::~ChildSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

void ChildSettings::workIn(const std::string& directory) {
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
}

void ChildSettings::inProcessGroupOfItsOwn() {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags_ = static_cast<short>(flags_ | POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setflags(&attributes, flags_);
}

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return kUnknownExitStatus;
}

int waitForExit(pid_t child) {
    int waitStatus = 0;
    pid_t result;
    while ((result = waitpid(child, &waitStatus, 0)) < 0 && errno == EINTR) {
    }
    return result == child ? exitStatusOf(waitStatus) : kUnknownExitStatus;
}

}  // namespace dos::detail
