#pragma once
// Test support: running the built programs as real processes, on pipes or on
// a pseudo-terminal, in temporary directories.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::filesystem::path binDir();                      // where the built programs are
std::filesystem::path program(const std::string& name);  // binDir() / name

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

// The host dot-files in `directory`: what DOS never lists, the hidden
// temporaries of staged files among them.
std::vector<std::filesystem::path> hiddenFiles(const std::filesystem::path& directory);
// The size of the biggest of them (0 when there is none).
std::uintmax_t biggestHiddenFile(const std::filesystem::path& directory);

struct ProcessResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path workingDirectory;          // empty: the test's own
    std::map<std::string, std::string> setEnv;       // added to (or replacing in) the environment
    std::vector<std::string> unsetEnv;
    std::optional<std::string> input;                // standard input; none: /dev/null
    std::optional<std::uint64_t> fileSizeLimit;      // RLIMIT_FSIZE in bytes, as "ulimit -f" sets it
};

// Runs argv[0] (a host path) with the arguments, waits, and collects its output.
ProcessResult run(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// A program on a pseudo-terminal: the test types keys and reads the screen
// bytes. The terminal is an xterm (TERM=xterm) unless the options set or
// unset TERM.
class PtyProcess {
public:
    PtyProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    void type(const std::string& keys);
    // Reads until `text` has appeared in the output; false on timeout or end.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Reads whatever arrives within `duration`.
    void drain(std::chrono::milliseconds duration);
    // Waits for the program to end and returns its status (-1 on timeout).
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    const std::string& output() const { return output_; }
    pid_t pid() const { return child_; }
    // After wait(): true when a signal ended the program (its status is then
    // 128 + the signal, which a program may also return by itself).
    bool endedBySignal() const { return endedBySignal_; }

private:
    bool readSome(std::chrono::milliseconds timeout);
    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
    int status_ = -1;
    bool endedBySignal_ = false;
};

// The environment of a DOS run in a fresh temporary home: KAVREN_HOME,
// KAVREN_PROGRAM_DIR set; KAVREN_DOS_STATE, COMSPEC and PATH-as-DOS cleared.
ProcessOptions dosRunOptions(const std::filesystem::path& home);

}  // namespace testing_support
