#pragma once
// A DOS run for one test: a DOS home of its own in a temporary directory,
// drives A: and D: over temporary host directories, this test process as the
// run's first program (it holds the Session), and kavren-command started as
// "kavren-command /C line" inside that run, as kavren's command runner does.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dos/session.h"
#include "support/utc_time.h"
#include "support/process.h"

namespace shell::test {

using testing_support::utc;

namespace fs = std::filesystem;
using testing_support::ProcessResult;

class ShellRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The run's extra drives: A: and D: over the folders driveA() and driveD().
    virtual std::vector<dos::DriveMapping> drives() { return {{'A', driveA()}, {'D', driveD()}}; }

    // Runs kavren-command with "/C line" as its one argument, then re-reads the
    // shared DOS state. `input` is its standard input (none: /dev/null).
    ProcessResult command(const std::string& line, std::optional<std::string> input = std::nullopt);
    // The same with the options of the child process (a file-size limit, ...).
    ProcessResult command(const std::string& line, const testing_support::ProcessOptions& options);

    // The same line through the interactive prompt: lines on standard input.
    ProcessResult interactive(const std::string& lines);

    dos::Session& session() { return *session_; }
    fs::path driveC() const { return temp_.path() / "home" / "drive_c"; }
    fs::path driveA() const { return temp_.path() / "a"; }
    fs::path driveD() const { return temp_.path() / "d"; }
    fs::path scratch() const { return temp_.path() / "scratch"; }  // on no drive

    // Makes the current drive and directory (and checks that it worked).
    void goTo(const std::string& directory);

    // Sets an environment variable for this test only (children inherit it).
    void setVariable(const std::string& name, const std::optional<std::string>& value);

private:
    testing_support::TempDir temp_;
    std::map<std::string, std::optional<std::string>> savedVariables_;
    std::unique_ptr<dos::Session> session_;
};

// Writes a file with the given content and modification time.
void writeFileAt(const fs::path& path, const std::string& content, std::time_t modified);
void setModified(const fs::path& path, std::time_t modified);
std::time_t modifiedTime(const fs::path& path);

// A "#!/bin/sh" script, executable, as a DOS program for the tests.
void writeScript(const fs::path& path, const std::string& body);

// True when every line feed in `text` follows a carriage return.
bool isDosText(const std::string& text);

}  // namespace shell::test
