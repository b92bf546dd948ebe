#pragma once
// A temporary DOS home for running kavren-pkunpak as a user would: drive D:
// is the work directory the program starts in, drive A: holds the archives.
// Times are UTC in the test and in the program, so member times compare.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/arc/support/manifest.h"
#include "archive/arc/support/peers.h"
#include "dos/dos_home.h"
#include "support/process.h"

namespace pkunpak_test {

namespace fs = std::filesystem;

class PkunpakRun : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        home_ = temp_.path() / "home";
        work_ = temp_.path() / "work";
        arcs_ = temp_.path() / "arcs";
        fs::create_directories(work_);
        fs::create_directories(arcs_);
        dos::DosHome::prepare(home_, KAVREN_BIN_DIR);
        fs::create_directory_symlink(work_, home_ / "dosdevices" / "d:");
        fs::create_directory_symlink(arcs_, home_ / "dosdevices" / "a:");
    }

    struct Run {
        int status = -1;
        std::string output;  // standard output and error
        std::string errors;  // standard error alone
    };

    // Runs a program in `directory` (the work directory by default) in the
    // temporary DOS home; with joinRun, as part of the DOS run this process began.
    Run runIn(std::vector<std::string> argv, const fs::path& directory, bool joinRun = false) {
        testing_support::ProcessOptions options;
        options.workingDirectory = directory;
        options.setEnv = {{"KAVREN_HOME", home_.string()}, {"KAVREN_PROGRAM_DIR", KAVREN_BIN_DIR}, {"TZ", "UTC"}};
        if (!joinRun) options.unsetEnv = {"KAVREN_DOS_STATE"};
        auto result = testing_support::run(argv, options);
        return {result.status, result.out + result.err, result.err};
    }

    Run pkunpak(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), testing_support::program("kavren-pkunpak").string());
        return runIn(arguments, work_);
    }

    // Copies a fixture of tests/fixtures/arc onto drive A: under `hostName`.
    void addArchive(const std::string& fixture, const std::string& hostName) {
        fs::copy_file(arc_test::arcFixturesDir() + fixture, arcs_ / hostName, fs::copy_options::overwrite_existing);
    }

    // Every entry of the work directory, hidden ones too.
    std::set<std::string> workFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(work_)) names.insert(entry.path().filename().string());
        return names;
    }

    void clearWork() {
        for (const auto& entry : fs::directory_iterator(work_)) fs::remove_all(entry.path());
    }

    static std::time_t modified(const fs::path& path) {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mtime;
    }

    testing_support::TempDir temp_;
    fs::path home_, work_, arcs_;
};

}  // namespace pkunpak_test
