#pragma once
// Runs the real kavren, with the real interpreter and archivers, in a
// temporary DOS home. The test process holds the run's DOS session, so after
// kavren has ended the test sees where kavren left the current drive and
// directories.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/session.h"
#include "support/process.h"

namespace conversion_test {

namespace fs = std::filesystem;

class KavrenRun : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("KAVREN_DOS_STATE");
        unsetenv("COMSPEC");
        setenv("KAVREN_HOME", home().c_str(), 1);
        setenv("KAVREN_PROGRAM_DIR", testing_support::binDir().c_str(), 1);
        fs::create_directories(user());
        fs::create_directories(diskette());
        session_ = std::make_unique<dos::Session>(drives());
        // kavren starts on U:\ (the user's own directory), so the scratch
        // files of parallel tests never meet.
        if (session_->driveExists('U')) {
            ASSERT_EQ(session_->setCurrentDrive('U'), dos::DosError::none);
        }
    }
    void TearDown() override {
        session_.reset();
        unsetenv("KAVREN_DOS_STATE");
    }

    // Drive A: is a "diskette" and drive U: the user's directory, both in the
    // temporary directory.
    virtual std::vector<dos::DriveMapping> drives() { return {{'A', diskette()}, {'U', user()}}; }

    fs::path home() const { return temp_.path() / "home"; }
    fs::path user() const { return temp_.path() / "user"; }
    fs::path diskette() const { return temp_.path() / "disk"; }
    fs::path driveC() const { return home() / "drive_c"; }
    fs::path workDirectory() const { return driveC() / "ABCD1234"; }
    dos::Session& session() { return *session_; }

    struct RunOptions {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> setEnv;
        std::vector<std::string> unsetEnv;
        std::string shellSetup;  // run kavren under a shell that first runs this ("ulimit -f 8")
        fs::path workingDirectory;  // empty: the test's own
    };

    // Runs kavren with these lines typed at its prompt (input redirected).
    testing_support::ProcessResult kavren(const std::string& typed, const RunOptions& run = {}) {
        session_->reload();
        std::vector<std::string> argv;
        if (!run.shellSetup.empty()) argv = {"/bin/sh", "-c", run.shellSetup + "; exec \"$0\" \"$@\""};
        argv.push_back(testing_support::program("kavren").string());
        argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
        testing_support::ProcessOptions options;
        options.input = typed;
        options.setEnv = run.setEnv;
        options.unsetEnv = run.unsetEnv;
        options.workingDirectory = run.workingDirectory;
        testing_support::ProcessResult result = testing_support::run(argv, options);
        session_->reload();
        return result;
    }

    testing_support::TempDir temp_;
    std::unique_ptr<dos::Session> session_;
};

// The output split into lines. kavren and the interpreter end lines with
// CR LF; a line feed alone also ends a line, so that another program's line
// never hides one of kavren's.
inline std::vector<std::string> dosLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') --length;
        lines.push_back(text.substr(start, length));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace conversion_test
