#pragma once
// Running real programs from tests: the peers (arc, nomarch, unar) and the
// built archivers. Standard input is /dev/null, so nothing ever waits on it.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arc_test {

struct ProgramResult {
    int status = -1;     // exit status; 128 + signal when killed by one
    std::string output;  // standard output and error together
};

using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;  // nullopt: unset

ProgramResult runProgram(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                         const std::vector<EnvironmentChange>& environment = {});

// The full path of a program on PATH, or empty.
std::filesystem::path findOnPath(const std::string& name);

// A fresh directory, removed with everything in it at the end of the scope.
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

}  // namespace arc_test
