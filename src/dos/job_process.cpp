/*
 * Starts a program in a DOS home of its own and joins its output to the starter by a pipe. The
 * constructor prepares the home, maps its drives, builds the environment and spawns; after that
 * the starter alternates waitForJobs, which sleeps until a pipe has something, with readOutput,
 * which drains it. wait() then reaps the process and keeps its status. The object owns both the
 * pipe's read end and the child, and its destructor settles whatever is left of them.
 */
#include "dos/job_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
// job's home and the launch's own entries (which replace any of their names).
std::vector<std::string> jobEnvironment(const std::filesystem::path& home, const std::vector<std::string>& own) {
    // Compares names up to and including the "=", so an own entry "PATH=/x" drops the inherited
    // "PATH=..." but leaves "PATHEXT=..." alone.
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

// Slot 3 gives jobs/3 under the default home. Jobs that run at the same time need different slots,
// or they would share one home and its lock file.
std::filesystem::path homeOf(const JobLaunch& launch) {
    return DosHome::defaultLocation() / "jobs" / std::to_string(launch.homeSlot);
}

std::runtime_error startFailure(const JobLaunch& launch, int error) {
    return std::runtime_error("cannot start " + launch.program + " in " + homeOf(launch).string() + ": " +
                              std::strerror(error));
}

// The starter's drives in the job's home, but C:, which is the home's own.
void mirrorDrives(const DosHome& home, const JobLaunch& launch) {
    // The order of the cases decides who gets a letter. With driveCAs 'D', the job's D: is the
    // starter's C:, and the starter's own D: is not shown; a driveCAs of 'A' would likewise win
    // over the diskette image.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::filesystem::path root;
        if (letter == 'C') root = home.location() / "drive_c";
        else if (letter == launch.driveCAs) root = detail::SessionAccess::driveRoot(*launch.drivesOf, 'C');
        else if (letter == 'A' && !launch.driveAImage.empty()) root = std::filesystem::path(launch.driveAImage);
        else root = detail::SessionAccess::driveRoot(*launch.drivesOf, letter);
        home.mapDrive(letter, root);
    }
}

}  // namespace

JobProcess::JobProcess(const JobLaunch& launch) {
    const DosHome home = DosHome::prepare(homeOf(launch), programDirectory());
    if (launch.drivesOf != nullptr) mirrorDrives(home, launch);
    else if (!launch.driveAImage.empty()) home.mapDrive('A', std::filesystem::path(launch.driveAImage));
    const std::filesystem::path program = programDirectory() / launch.program;
    // The job starts at its home's C:\, where its scratch files go.
    const std::string startDirectory = (home.location() / "drive_c").string();

    int pipeEnds[2];
    // Both ends are close-on-exec, so the child keeps only the copies that dup2 makes as its
    // output and error. A stray write end left open in any process would keep the reader from ever
    // seeing the end of the output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw startFailure(launch, errno);
    std::vector<std::string> argv{launch.program};
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = jobEnvironment(home.location(), launch.environment);
    int error;
    {
        // Input empty, output and error through the pipe, a process group of its own.
        detail::ChildSettings settings;
        posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDERR_FILENO);
        settings.inProcessGroupOfItsOwn();
        settings.workIn(startDirectory);
        // posix_spawn returns its error number and does not report through errno, hence the
        // separate variable. The pointer arrays are temporaries that live until the call is over.
        error = posix_spawn(&pid_, program.c_str(), &settings.actions, &settings.attributes, detail::pointersTo(argv).data(),
                            detail::pointersTo(environment).data());
    }
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(pipeEnds[0]);
        throw startFailure(launch, error);
    }
    output_ = pipeEnds[0];
    // Only the starter's read end is made non-blocking; the job's end is another open file
    // description and still blocks when the pipe is full.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
}

JobProcess::~JobProcess() {
    // Closed before the wait: a job stuck writing to a full pipe then gets SIGPIPE or EPIPE, where
    // otherwise both sides would wait for each other.
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) wait();
}

bool JobProcess::readOutput(std::string& output) {
    if (output_ < 0) return false;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(output_, buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        // The pipe is empty but a writer still has it open, so the job may write more.
        if (count < 0 && errno == EAGAIN) return true;
        ::close(output_);  // the end, or an error no read will mend
        output_ = -1;
        return false;
    }
}

void JobProcess::interrupt() const {
    // The negative number addresses the whole process group. Once the job has been reaped its
    // number may be used again, so nothing is sent after that.
    if (pid_ > 0 && !waited_) ::kill(-pid_, SIGINT);
}

int JobProcess::wait() {
    // A process can be reaped only once, so later calls, the destructor's among them, return the
    // kept status.
    if (!waited_ && pid_ > 0) {
        status_ = detail::waitForExit(pid_);
        waited_ = true;
    }
    return status_;
}

void waitForJobs(const std::vector<JobProcess*>& jobs, const std::function<bool()>& interrupted) {
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&interrupt, signal);
    // Blocked before the question is asked: a signal that comes between the answer and the wait
    // stays pending until ppoll restores the old mask and begins waiting in one step.
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    if (!interrupted()) {
        std::vector<pollfd> watched;
        for (const JobProcess* job : jobs)
            if (job->output_ >= 0) watched.push_back({job->output_, POLLIN, 0});
        // Unblocked only while it waits: a SIGINT (or SIGTERM, SIGHUP, SIGPIPE) now ends the wait (EINTR).
        if (!watched.empty()) ppoll(watched.data(), watched.size(), nullptr, &previous);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace dos
