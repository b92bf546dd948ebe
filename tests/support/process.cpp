/*
 * Starts programs for the tests in two ways that share execChild on the child's side and statusOf
 * for the result. run() works over three pipes and collects until both output pipes have closed;
 * PtyProcess keeps a pseudo-terminal open, and its waiting methods all read through readSome,
 * which appends to output_. dosRunOptions prepares options that environmentFor later merges into
 * the inherited environment. The remaining helpers make, fill, inspect and clear the directories
 * those programs work in.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // A plain 8.3 name, so that a test working through Z: sees its directory
    // under its own name. A long name would show as a hash alias, and the
    // aliases of the temporary directories of tests running side by side can
    // clash, which renames the later one while its test runs.
    std::string pattern = (fs::temp_directory_path() / "ktXXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so pattern must be a writable
    // buffer and holds the real path only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The walk reaches a directory before its contents, so a directory is made accessible before the
// iterator descends into it. Symbolic links are passed over because fs::permissions follows them
// and could change a target outside this tree.
TempDir::~TempDir() {
    std::error_code ignored;
    // Give back write permission first: tests make read-only files and directories.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

fs::path binDir() { return KAVREN_BIN_DIR; }
fs::path program(const std::string& name) { return binDir() / name; }

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that does not exist reads as an empty string, not as an error; HeldStart depends on this
// when it polls for a pid file that is yet to be written.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> hiddenFiles(const fs::path& directory) {
    std::vector<fs::path> hidden;
    std::error_code error;
    for (auto it = fs::directory_iterator(directory, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (it->path().filename().string().front() == '.') hidden.push_back(it->path());
    return hidden;
}

std::uintmax_t biggestHiddenFile(const fs::path& directory) {
    std::uintmax_t biggest = 0;
    for (const fs::path& file : hiddenFiles(directory)) {
        std::error_code error;
        // A file may vanish between the listing and this call while a program is at work; the
        // error code makes it skipped, so the function can be polled.
        const std::uintmax_t size = fs::file_size(file, error);
        if (!error && size > biggest) biggest = size;
    }
    return biggest;
}

namespace {

// Splitting at the first equals sign keeps later ones in the value: "A=b=c" gives A the value
// "b=c". Removals come before additions, so a name in both unsetEnv and setEnv ends up set.
std::vector<std::string> environmentFor(const ProcessOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : options.unsetEnv) variables.erase(name);
    for (const auto& [name, value] : options.setEnv) variables[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

// The result points into `strings`, which must stay alive and unchanged until execve; the closing
// null marks the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// In the child: working directory, then exec; never returns.
[[noreturn]] void execChild(const std::vector<std::string>& argv, const ProcessOptions& options) {
    // The directory changes before execve, so a relative argv[0] is looked up from the new one.
    // Status 126 means the preparation failed, 127 that execve did. _exit leaves out the exit
    // handlers and stream flushing copied from the test process.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit) {
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentFor(options);
    auto argp = pointers(args);
    auto envp = pointers(env);
    execve(args[0].c_str(), argp.data(), envp.data());
    _exit(127);
}

// An exit with 3 gives 3; an end by SIGINT, signal 2, gives 130.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

ProcessResult run(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        if (options.input) {
            dup2(inPipe[0], 0);
        } else {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The child must drop its copy of inPipe[1] too, or its own standard input would never
        // reach end of file.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        execChild(argv, options);
    }
    // The parent gives up the child's ends: while it held a write end of the output pipes, the
    // loop below would never see them close.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // Feed the input from a thread so a program that writes a lot before it
    // reads cannot deadlock against us.
    std::thread feeder([fd = inPipe[1], input = options.input.value_or("")] {
        // With SIGPIPE ignored, writing to a child that has closed its input fails with an error
        // and ends the loop, where the signal would end the test process.
        signal(SIGPIPE, SIG_IGN);
        std::size_t done = 0;
        while (done < input.size()) {
            ssize_t count = write(fd, input.data() + done, input.size() - done);
            if (count <= 0) break;
            done += static_cast<std::size_t>(count);
        }
        // This close is the child's end of input.
        close(fd);
    });
    ProcessResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up also leads to a read, since bytes may still be in the pipe; only a read
            // without data retires it. poll skips a negative descriptor and clears its revents, so
            // a retired entry stays quiet.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    feeder.join();
    int waitStatus = 0;
    waitpid(child, &waitStatus, 0);
    result.status = statusOf(waitStatus);
    return result;
}

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // forkpty makes the terminal the child's controlling one, so a typed "\x03" can arrive as
    // SIGINT.
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) throw std::runtime_error("forkpty failed");
    if (child_ == 0) {
        // As on a user's terminal: whoever started the tests may have left
        // Ctrl-C ignored (a shell's background job does), and that is inherited.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        // A terminal of a known kind, whatever ran the tests (CI has none):
        // an xterm, unless the test says otherwise.
        ProcessOptions onXterm = options;
        const bool termGiven = options.setEnv.contains("TERM") ||
                               std::find(options.unsetEnv.begin(), options.unsetEnv.end(), "TERM") != options.unsetEnv.end();
        if (!termGiven) onXterm.setEnv["TERM"] = "xterm";
        execChild(argv, onXterm);
    }
}

PtyProcess::~PtyProcess() {
    // A status_ of 0 or more means wait() has already reaped the child, and its pid must not be
    // signalled again.
    if (status_ < 0 && child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyProcess::type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) throw std::runtime_error("pty write failed");
}

// False stands for a timeout, a failed poll and the end of the terminal alike; callers that need
// to tell them apart look at the clock or the child.
bool PtyProcess::readSome(std::chrono::milliseconds timeout) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[4096];
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

// The search covers all output since the start, so text that appeared earlier matches at once. To
// wait for a repeat, count occurrences or look for a longer, distinct string.
bool PtyProcess::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(left)) return output_.find(text) != std::string::npos;
    }
    return true;
}

void PtyProcess::drain(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        readSome(left);
    }
}

int PtyProcess::wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Reading while waiting keeps the terminal's buffer from filling, which could block the
        // program before it ends.
        readSome(std::chrono::milliseconds(50));
        int waitStatus = 0;
        pid_t done = waitpid(child_, &waitStatus, WNOHANG);
        if (done == child_) {
            // Output written just before the end may still be in the terminal; it is gathered
            // until a read brings nothing.
            while (readSome(std::chrono::milliseconds(50))) {
            }
            status_ = statusOf(waitStatus);
            endedBySignal_ = WIFSIGNALED(waitStatus);
            return status_;
        }
    }
    return -1;
}

ProcessOptions dosRunOptions(const fs::path& home) {
    ProcessOptions options;
    options.setEnv["KAVREN_HOME"] = home.string();
    options.setEnv["KAVREN_PROGRAM_DIR"] = binDir().string();
    // Removed so that values from the environment the tests were started in do not reach the
    // child.
    options.unsetEnv = {"KAVREN_DOS_STATE", "COMSPEC", "DWCOPT"};
    return options;
}

}  // namespace testing_support
