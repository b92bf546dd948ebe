#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "dos/exit_status.h"
#include "dos/unique_fd.h"

namespace dos::detail {

namespace {

// The signals a program of the layer starts with the default action for.
constexpr std::array<int, 4> kDefaultedSignals = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};

}  // namespace

ChildSettings::ChildSettings() : flags_(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kDefaultedSignals) sigaddset(&defaults, signal);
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

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int replaceThisProcess(const std::string& program, char* const argv[], char* const envp[], const std::string& directory) {
    const UniqueFd before(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!before) return errno;
    if (::chdir(directory.c_str()) != 0) return errno;
    std::fflush(nullptr);
    std::array<struct sigaction, kDefaultedSignals.size()> actions{};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (std::size_t i = 0; i < kDefaultedSignals.size(); ++i) sigaction(kDefaultedSignals[i], &defaultAction, &actions[i]);
    sigset_t noneBlocked;
    sigset_t mask;
    sigemptyset(&noneBlocked);
    sigprocmask(SIG_SETMASK, &noneBlocked, &mask);

    ::execve(program.c_str(), argv, envp);

    const int error = errno;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (std::size_t i = 0; i < kDefaultedSignals.size(); ++i) sigaction(kDefaultedSignals[i], &actions[i], nullptr);
    (void)::fchdir(before.get());
    return error;
}

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return exitStatusOfSignal(WTERMSIG(waitStatus));
    return exitUnknown;
}

int waitForExit(pid_t child) {
    int waitStatus = 0;
    pid_t result;
    while ((result = waitpid(child, &waitStatus, 0)) < 0 && errno == EINTR) {
    }
    return result == child ? exitStatusOf(waitStatus) : exitUnknown;
}

}  // namespace dos::detail
