#include "support/held_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

constexpr int kSyscallStop = SIGTRAP | 0x80;  // with PTRACE_O_TRACESYSGOOD

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The pid the held shell wrote, once it has written the whole line.
pid_t waitForAnnouncement(const std::filesystem::path& pidFile) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = readFile(pidFile);
        if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// Whether `pid` is a child of this process (its parent in /proc/PID/stat:
// "PID (NAME) STATE PPID ...", the name may hold blanks and parentheses).
bool isOwnChild(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos || end + 4 >= stat.size()) return false;
    return std::stol(stat.substr(end + 4)) == getpid();
}

}  // namespace

HeldStart::HeldStart() {
    const std::filesystem::path gate = directory_.path() / "gate";
    if (mkfifo(gate.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    // Read and write: the held shell's open for reading never waits, and its
    // read waits until the test writes.
    gate_ = open(gate.c_str(), O_RDWR | O_CLOEXEC);
    if (gate_ < 0) throw std::runtime_error("cannot open the gate");
}

HeldStart::~HeldStart() {
    // Enough lines for every program still held, then end of input for the rest.
    const std::string lines(64, '\n');
    if (write(gate_, lines.data(), lines.size()) < 0) {
    }
    close(gate_);
}

// Shell built-ins only: a DOS run's PATH is a DOS one.
std::string HeldStart::holdCommands() const {
    const std::string pidFile = quoted((directory_.path() / "pid").string());
    const std::string gate = quoted((directory_.path() / "gate").string());
    return "echo $$ >" + pidFile + "; read go <" + gate + "; ";
}

std::vector<std::string> HeldStart::held(const std::vector<std::string>& argv) const {
    std::vector<std::string> shell{"/bin/sh", "-c", holdCommands() + "exec \"$@\"", "held"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    return shell;
}

HeldStart::Outcome HeldStart::signalWhen(int signal, const std::function<bool()>& condition, pid_t target) {
    const pid_t pid = waitForAnnouncement(directory_.path() / "pid");
    if (pid <= 0) return Outcome::neverStarted;
    auto release = [this] { return write(gate_, "go\n", 3) == 3; };
    if (ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) != 0) {
        release();
        return Outcome::cannotTrace;
    }
    int status = 0;
    if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0 || waitpid(pid, &status, __WALL) != pid || !release()) {
        return Outcome::endedFirst;
    }
    int inject = 0;  // a signal that stopped the program, handed on when it goes on
    while (true) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(inject))) != 0) return Outcome::endedFirst;
        inject = 0;
        if (waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) return Outcome::endedFirst;
        const int stop = WSTOPSIG(status);
        const bool eventStop = (status >> 16) != 0;
        if (stop != kSyscallStop) {
            if (!eventStop) inject = stop;
            continue;
        }
        if (!condition()) continue;
        if (signal == SIGKILL) {
            // Killed while stopped: at exactly this point, and reaped by its
            // parent. A tracee that is another process's child reaches its
            // parent only once its tracer has seen it end.
            const bool ownChild = isOwnChild(pid);
            kill(target == 0 ? pid : target, SIGKILL);
            if (!ownChild) waitpid(pid, &status, __WALL);
            return Outcome::signalled;
        }
        // The signal waits while the program is stopped, and is the first
        // thing it meets when it goes on untraced.
        kill(target == 0 ? pid : target, signal);
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        return Outcome::signalled;
    }
}

}  // namespace testing_support
