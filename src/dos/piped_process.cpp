/*
 * Starts a program with posix_spawn in a DOS home prepared for it and gathers its output through
 * one non-blocking pipe. The constructor sets up the home, its drives, the pipe and the
 * environment in that order, and throws when the pipe or the start fails. From then on
 * waitForOutput sleeps until some pipe has news, and readOutput empties that pipe and drops the
 * descriptor at its end. The exit status is collected once and kept, and interrupt and the
 * destructor rely on that record.
 */
#include "dos/piped_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "detail/child_process.h"
#include "detail/session_access.h"
#include "dos/dos_home.h"
#include "dos/session.h"

extern char** environ;

namespace dos {

namespace {

constexpr std::string_view kStateVariable = "KAVREN_DOS_STATE=";
constexpr std::string_view kHomeVariable = "KAVREN_HOME=";

// This process's environment, without the run it may belong to, with the
// child's home and its own entries (which replace any of their names).
std::vector<std::string> childEnvironment(const std::filesystem::path& home, const std::vector<std::string>& own) {
    // The compared prefix keeps its '=', so an own entry "TEMP=C:\T" drops "TEMP=/tmp" but leaves
    // "TEMPDIR=/x" alone.
    const auto replaced = [&](std::string_view text) {
        for (const std::string& entry : own)
            if (text.starts_with(std::string_view(entry).substr(0, entry.find('=') + 1))) return true;
        return text.starts_with(kStateVariable) || text.starts_with(kHomeVariable);
    };
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (!replaced(text)) environment.emplace_back(text);
    }
    environment.push_back(std::string(kHomeVariable) + home.string());
    environment.insert(environment.end(), own.begin(), own.end());
    return environment;
}

std::filesystem::path locationOf(const ChildHome& home) {
    return DosHome::defaultLocation() / "jobs" / std::to_string(home.slot);
}

// The error comes in as a value because building the message may itself change errno.
std::runtime_error startFailure(const std::string& program, const ChildHome& home, int error) {
    return std::runtime_error("cannot start " + program + " in " + locationOf(home).string() + ": " + std::strerror(error));
}

// The starter's drives in the child's home, but C:, which is the home's own.
void mirrorDrives(const DosHome& home, const ChildHome& child) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto substitute = std::find_if(child.substitutes.begin(), child.substitutes.end(),
                                             [&](const SubstituteDrive& drive) { return drive.letter == letter; });
        std::filesystem::path root;
        // The first case that fits wins: the home's own C:, then the letter that shows the
        // starter's C:, then the image for A:, then a substitute, and last the starter's drive of
        // that letter. A `driveCAs` of 0 equals no letter, so that case then never applies.
        if (letter == 'C') root = home.location() / "drive_c";
        else if (letter == child.driveCAs) root = detail::SessionAccess::driveRoot(*child.drivesOf, 'C');
        else if (letter == 'A' && !child.driveAImage.empty()) root = std::filesystem::path(child.driveAImage);
        else if (substitute != child.substitutes.end()) root = absoluteHostPath(substitute->hostRoot);
        else root = detail::SessionAccess::driveRoot(*child.drivesOf, letter);
        home.mapDrive(letter, root);
    }
}

}  // namespace

PipedProcess::PipedProcess(const std::string& programName, const std::vector<std::string>& arguments, const ChildHome& child) {
    const DosHome home = DosHome::prepare(locationOf(child), programDirectory());
    if (child.drivesOf != nullptr) mirrorDrives(home, child);
    else if (!child.driveAImage.empty()) home.mapDrive('A', std::filesystem::path(child.driveAImage));
    const std::filesystem::path program = programDirectory() / programName;
    // It starts at its home's C:\, where its scratch files go.
    const std::string startDirectory = (home.location() / "drive_c").string();

    int pipeEnds[2];
    // Close-on-exec keeps both ends out of programs started by exec. The child still gets its
    // output, because the copies dup2 makes on descriptors 1 and 2 do not carry the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw startFailure(programName, child, errno);
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    std::vector<std::string> argv{programName};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = childEnvironment(home.location(), child.environment);
    int error;
    {
        // Input empty, output and error through the pipe, a process group of its own.
        detail::ChildSettings settings;
        posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&settings.actions, writeEnd.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&settings.actions, writeEnd.get(), STDERR_FILENO);
        settings.inProcessGroupOfItsOwn();
        settings.workIn(startDirectory);
        // posix_spawn returns its error number instead of setting errno, so the result is kept
        // until the write end is closed.
        error = posix_spawn(&pid_, program.c_str(), &settings.actions, &settings.attributes, detail::pointersTo(argv).data(),
                            detail::pointersTo(environment).data());
    }
    writeEnd.reset();  // the child's now: the pipe ends when it ends
    if (error != 0) throw startFailure(programName, child, error);
    output_ = std::move(readEnd);
    // Only the read end stops blocking: the two ends of a pipe have separate status flags, so the
    // child's writes still wait when the pipe is full.
    fcntl(output_.get(), F_SETFL, fcntl(output_.get(), F_GETFL) | O_NONBLOCK);
}

PipedProcess::~PipedProcess() {
    // Closed before the wait: a child stuck writing to a full pipe that nobody reads would never
    // end, while with no reader left its write fails or raises SIGPIPE.
    output_.reset();
    if (pid_ > 0) wait();
}

bool PipedProcess::readOutput(std::string& output) {
    if (!output_) return false;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(output_.get(), buffer, sizeof buffer);
        if (count > 0) {
            // Bytes read here stay in `output` even when the same call goes on to find the end and
            // returns false, so the caller must use them in that case too.
            output.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) return true;
        output_.reset();  // the end, or an error no read will mend
        return false;
    }
}

void PipedProcess::interrupt() const {
    // The minus sign addresses the whole group. Once the child has been waited for, its number may
    // belong to another process, so nothing is sent.
    if (pid_ > 0 && !waited_) ::kill(-pid_, SIGINT);
}

int PipedProcess::wait() {
    // A child can be reaped only once, so later calls return the kept status. Nothing here reads
    // the pipe: a child that has filled it cannot finish until its output is read.
    if (!waited_ && pid_ > 0) {
        status_ = detail::waitForExit(pid_);
        waited_ = true;
    }
    return status_;
}

void waitForOutput(const std::vector<PipedProcess*>& processes, const std::function<bool()>& interrupted) {
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&interrupt, signal);
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    // Asked after blocking, so a signal arriving between this answer and ppoll stays pending, and
    // ppoll, which swaps in the previous mask as it starts to wait, ends at once.
    if (!interrupted()) {
        std::vector<pollfd> watched;
        // Processes whose output is closed are left out. If none remains the wait is skipped,
        // since ppoll without descriptors or a timeout would sleep until a signal came.
        for (const PipedProcess* process : processes)
            if (process->output_) watched.push_back({process->output_.get(), POLLIN, 0});
        // Unblocked only while it waits: a SIGINT (or SIGTERM, SIGHUP, SIGPIPE) now ends the wait (EINTR).
        if (!watched.empty()) ppoll(watched.data(), watched.size(), nullptr, &previous);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace dos
