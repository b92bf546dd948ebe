#pragma once
// Running kavren-dwc in a temporary work directory with its own DOS home, and
// looking at what it left there.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace dwc_tool_test {

namespace fs = std::filesystem;
using testing_support::ProcessResult;

class DwcWorkspace {
public:
    DwcWorkspace() : work_(home_.path() / "work") { fs::create_directory(work_); }

    const fs::path& work() const { return work_; }
    fs::path path(const std::string& name) const { return work_ / name; }

    // Runs kavren-dwc with `arguments` in `directory` (default: the work directory).
    ProcessResult dwc(const std::vector<std::string>& arguments, const fs::path& directory = {}) const {
        return run(arguments, directory, "");
    }

    // The same with the environment variable DWCOPT set to `defaults`.
    ProcessResult dwcWithDefaults(const std::string& defaults, const std::vector<std::string>& arguments) const {
        return run(arguments, {}, "", defaults);
    }

    // The same, under a shell that first runs `setup` (e.g. "ulimit -f 8").
    ProcessResult dwcUnder(const std::string& setup, const std::vector<std::string>& arguments) const {
        return run(arguments, {}, setup);
    }

    void write(const std::string& name, const std::string& bytes, std::int64_t modified = 1000000000) const {
        testing_support::writeFile(path(name), bytes);
        setTime(path(name), modified);
    }

    // Every entry of a directory (host names, hidden ones too) with a short
    // print of its bytes: their count and a checksum; "<other>" for anything
    // but a regular file.
    static std::map<std::string, std::string> contents(const fs::path& directory) {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(directory)) {
            std::string name = entry.path().filename().string();
            found[name] = entry.is_regular_file() && !entry.is_symlink() ? fingerprint(testing_support::readFile(entry.path())) : "<other>";
        }
        return found;
    }

    static std::string fingerprint(const std::string& bytes) {
        std::uint32_t sum = 2166136261u;
        for (char c : bytes) sum = (sum ^ static_cast<std::uint8_t>(c)) * 16777619u;
        return std::to_string(bytes.size()) + " bytes, " + std::to_string(sum);
    }

    static std::int64_t modified(const fs::path& file) {
        struct stat info {};
        stat(file.c_str(), &info);
        return static_cast<std::int64_t>(info.st_mtime);
    }

    static void setTime(const fs::path& file, std::int64_t when) {
        struct timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
        utimensat(AT_FDCWD, file.c_str(), times, 0);
    }

private:
    ProcessResult run(const std::vector<std::string>& arguments, const fs::path& directory, const std::string& setup,
                      std::optional<std::string> defaults = std::nullopt) const {
        std::vector<std::string> argv;
        if (!setup.empty()) argv = {"/bin/sh", "-c", setup + "; exec \"$0\" \"$@\""};
        argv.push_back(testing_support::program("kavren-dwc").string());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testing_support::ProcessOptions options = testing_support::dosRunOptions(home_.path() / "home");
        options.workingDirectory = directory.empty() ? work_ : directory;
        if (defaults) options.setEnv["DWCOPT"] = *defaults;
        return testing_support::run(argv, options);
    }

    testing_support::TempDir home_;
    fs::path work_;
};

}  // namespace dwc_tool_test
