#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "built_in_start.h"
#include "staged_body.h"
#include "dos/exit_status.h"
#include "dos/unique_fd.h"

extern char** environ;

namespace dos::detail {

namespace {

// The signals a program of the layer starts with the default action for.
constexpr std::array<int, 4> kDefaultedSignals = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};

// What an exec does to the signal actions: a caught signal gets its default
// action (an ignored one stays ignored); so do those the layer's programs
// start with by default. None is blocked afterwards.
void takeSignalActionsOfANewProgram() {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int signal = 1; signal < SIGRTMIN; ++signal) {  // no program of the layer catches a real-time one
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        const bool caught = (current.sa_flags & SA_SIGINFO) != 0 ||
                            (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (caught) sigaction(signal, &defaultAction, nullptr);
    }
    for (int signal : kDefaultedSignals) sigaction(signal, &defaultAction, nullptr);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    sigprocmask(SIG_SETMASK, &noneBlocked, nullptr);
}

// What an exec does to the descriptors: those marked close-on-exec go. One
// poll() tells which of the first kDescriptorsLookedAt are open (the others
// answer POLLNVAL); a program of the layer holds a handful.
constexpr int kDescriptorsLookedAt = 1024;

void closeDescriptorsMarkedCloseOnExec() {
    std::vector<pollfd> descriptors(kDescriptorsLookedAt - (STDERR_FILENO + 1));
    for (std::size_t i = 0; i < descriptors.size(); ++i) descriptors[i] = {static_cast<int>(i) + STDERR_FILENO + 1, 0, 0};
    if (::poll(descriptors.data(), descriptors.size(), 0) < 0) return;
    for (const pollfd& descriptor : descriptors) {
        if ((descriptor.revents & POLLNVAL) != 0) continue;
        const int flags = ::fcntl(descriptor.fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) != 0) ::close(descriptor.fd);
    }
}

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

// Group 0 stands for the child's own process id. Setting the flags replaces the earlier ones, so
// flags_ keeps them all and is passed again whole.
void ChildSettings::inProcessGroupOfItsOwn() {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags_ = static_cast<short>(flags_ | POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setflags(&attributes, flags_);
}

// The pointers hold only while the texts are neither changed nor destroyed.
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

void becomeBuiltIn(ProgramMain main, std::vector<std::string> argv, std::vector<std::string> environment,
                   int directory) noexcept {
    // An exception that leaves main ends the program as it would end the
    // program file (std::terminate), never unwinding into the code that started it.
    (void)::fchdir(directory);
    std::fflush(nullptr);
    __fpurge(stdin);  // what this process read ahead is not the program's to read
    std::vector<char*> environmentPointers = pointersTo(environment);
    environ = environmentPointers.data();
    takeSignalActionsOfANewProgram();
    closeDescriptorsMarkedCloseOnExec();  // the directory among them
    forgetInheritedStagedFiles();
    std::vector<char*> argvPointers = pointersTo(argv);
    const int status = main(static_cast<int>(argv.size()), argvPointers.data());
    std::fflush(nullptr);
    ::_exit(status);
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
