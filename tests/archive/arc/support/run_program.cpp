/*
 * Starts a program with fork and exec, gathers its output through one pipe until the writing ends
 * are closed, and then collects its exit status. The output has to be read before the wait, since
 * a child that fills the pipe would otherwise block for good. TempDir makes a directory under a
 * random name and removes it with its contents.
 */
#include "archive/arc/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace arc_test {

ProgramResult runProgram(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                         const std::vector<EnvironmentChange>& environment) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    pid_t child = fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        for (const auto& [name, value] : environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // After this a relative program name with a slash is looked up in `directory`; 126 tells a
        // failed change of directory from 127, a failed exec.
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit() leaves out the exit handlers and unflushed streams copied from the test process.
        _exit(127);
    }
    // With this end still open here, read() would never report the end of the output.
    close(pipeFds[1]);
    ProgramResult result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(count));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Signal 9, for one, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::filesystem::path findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavren-arc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // A destructor must not throw, so a failed removal is passed over.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace arc_test
