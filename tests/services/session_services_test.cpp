// The file, directory and command services against a real DOS session over
// temporary host directories.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "services/check_archives.h"
#include "services/dos_run_services.h"
#include "services/run_error.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::writeFile;

// Drive D: is a fresh host directory, current at the start.
class SessionServices : public ::testing::Test {
protected:
    // Builds the layers from the bottom up: environment, host directory, session, then the
    // services on top of that session. Each test gets its own set, so files and current
    // directories do not carry over.
    void SetUp() override {
        unsetenv("KAVREN_DOS_STATE");
        setenv("KAVREN_HOME", (temp_.path() / "home").c_str(), 1);
        setenv("KAVREN_PROGRAM_DIR", testing_support::binDir().c_str(), 1);
        // A COMSPEC inherited from the tester's environment would otherwise choose the
        // interpreter.
        unsetenv("COMSPEC");
        drive_ = temp_.path() / "d";
        fs::create_directories(drive_);
        // The list names just D:, so the C: that a later test switches to does not come from here.
        session_ = std::make_unique<dos::Session>(std::vector<dos::DriveMapping>{{'D', drive_}});
        services_ = std::make_unique<services::DosRunServices>(*session_);
        // A fatal assertion, because the tests use names without a drive and would look in the
        // wrong place if D: were not current.
        ASSERT_EQ(session_->setCurrentDrive('D'), dos::DosError::none);
    }
    // Takes the services down before the session they were built on.
    void TearDown() override {
        services_.reset();
        session_.reset();
        unsetenv("KAVREN_DOS_STATE");
    }

    // Turns the outcome of a call into a number that can be compared: the RunError's number, or 0
    // when nothing was thrown. Exceptions of other types pass through and fail the test.
    template <class Action>
    int errorOf(Action action) {
        try {
            action();
        } catch (const services::RunError& error) {
            return error.number();
        }
        return 0;
    }

    testing_support::TempDir temp_;
    fs::path drive_;
    std::unique_ptr<dos::Session> session_;
    std::unique_ptr<services::RunServices> services_;  // the real ones, called as the run calls them
};

TEST_F(SessionServices, OpenInputReadsAFileOfTheCurrentDirectoryWhateverItsHostCase) {
    // The host file is in lower case while the name opened is in upper case.
    writeFile(drive_ / "temp.$$$", "D:\\\r\n");
    services_->openInput("TEMP.$$$");
    EXPECT_EQ(services_->readItem(), "D:\\");
    EXPECT_TRUE(services_->atEnd());
}

// Separates three refusals: a missing file in an existing directory is 53, a missing directory is
// 76, and a name that breaks the naming rules is 64.
TEST_F(SessionServices, OpenInputRefusals) {
    fs::create_directories(drive_ / "sub");
    EXPECT_EQ(errorOf([&] { services_->openInput("MISSING.TXT"); }), 53);
    EXPECT_EQ(errorOf([&] { services_->openInput("NODIR\\FILE.TXT"); }), 76);
    EXPECT_EQ(errorOf([&] { services_->openInput("BAD|NAME"); }), 64);
}

TEST_F(SessionServices, DeleteMatchingDeletesEveryMatchAndNothingElse) {
    writeFile(drive_ / "ONE.DWC", "1");
    writeFile(drive_ / "two.dwc", "2");
    writeFile(drive_ / "KEEP.ARC", "3");
    services_->deleteMatching("*.DWC");
    EXPECT_FALSE(fs::exists(drive_ / "ONE.DWC"));
    EXPECT_FALSE(fs::exists(drive_ / "two.dwc"));
    EXPECT_TRUE(fs::exists(drive_ / "KEEP.ARC"));
    // With the matches gone, the same pattern now finds nothing, which counts as file not found.
    EXPECT_EQ(errorOf([&] { services_->deleteMatching("*.DWC"); }), 53);
}

TEST_F(SessionServices, DeleteMatchingLeavesAReadOnlyFile) {
    writeFile(drive_ / "LOCKED.DWC", "x");
    // Removing the write permission on the host is what makes the file read-only for DOS; the
    // delete then reports 75.
    fs::permissions(drive_ / "LOCKED.DWC", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(errorOf([&] { services_->deleteMatching("*.DWC"); }), 75);
    EXPECT_TRUE(fs::exists(drive_ / "LOCKED.DWC"));
}

TEST_F(SessionServices, ChangeDirectoryKeepsTheCurrentDrive) {
    fs::create_directories(drive_ / "WORK");
    services_->changeDirectory("D:\\WORK");
    EXPECT_EQ(session_->currentDirectory('D'), "D:\\WORK");
    EXPECT_EQ(session_->currentDrive(), 'D');
    // A missing directory is 76 here, not the 53 that a missing file gives.
    EXPECT_EQ(errorOf([&] { services_->changeDirectory("D:\\NOSUCH"); }), 76);
}

TEST_F(SessionServices, RunCommandRefusesALineOver124Characters) {
    // "REM " is 4 characters, so 4 + 120 = 124, the longest line accepted; one more x raises error
    // 5. REM makes the accepted line harmless to run.
    std::string line124 = "REM " + std::string(120, 'x');
    EXPECT_EQ(errorOf([&] { services_->runCommand(line124); }), 0);
    EXPECT_EQ(errorOf([&] { services_->runCommand(line124 + "x"); }), 5);
}

TEST_F(SessionServices, RunCommandWithAMissingInterpreterIsAnIllegalFunctionCall) {
    // Names an interpreter that does not exist, so the failure is in starting it and not in the
    // command.
    setenv("COMSPEC", "C:\\NOSUCH.COM", 1);
    EXPECT_EQ(errorOf([&] { services_->runCommand("CD"); }), 5);
    unsetenv("COMSPEC");
}

// The interpreter's changes must show up in this session after each call. Each drive keeps its own
// directory: going to C: and back to D: returns to D:\SUB, which is why the redirected file lands
// there.
TEST_F(SessionServices, RunCommandSeesTheInterpretersChangesOfDriveAndDirectory) {
    fs::create_directories(drive_ / "SUB");
    services_->runCommand("CD D:\\SUB");
    services_->runCommand("C:");
    EXPECT_EQ(session_->currentDrive(), 'C');
    EXPECT_EQ(session_->currentDirectory('D'), "D:\\SUB");
    services_->runCommand("D:");
    services_->runCommand("CD >TEMP.$$$");
    EXPECT_EQ(testing_support::readFile(drive_ / "SUB" / "TEMP.$$$"), "D:\\SUB\r\n");
}

TEST_F(SessionServices, RunCommandReturnsTheStatusOfTheCommand) {
    const fs::path program = temp_.path() / "home" / "drive_c" / "DOS" / "FAIL.EXE";
    writeFile(program, "#!/bin/sh\nexit 3\n");
    chmod(program.c_str(), 0755);
    EXPECT_EQ(services_->runCommand("FAIL"), 3);
    EXPECT_EQ(services_->runCommand("CD"), 0);
}

// The check that follows "DWC -T" compares what that very test read of the
// archive instead of decoding it again; after any other command, or when the
// archive is no longer the file the test read (another size), it decodes the
// archive itself. So a DWC damaged behind the test's back passes only the
// check that stands for the test just made.
TEST_F(SessionServices, TheCheckAfterATestComparesWhatThatTestReadAndNothingOlder) {
    std::string noise(3000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::vector<services_test::Member> members{{"NOISE.BIN", noise}, {"README.TXT", "read me\r\n"}};
    const services_test::Bytes dwc = services_test::dwcOf(members);
    const std::string good(dwc.begin(), dwc.end());
    const services_test::Bytes arc = services_test::arcOf(members);
    writeFile(drive_ / "FOO.ARC", std::string(arc.begin(), arc.end()));
    // The archive written again over the same file, of the same size.
    writeFile(drive_ / "FOO.DWC", good);
    const auto put = [&](bool damaged) {
        std::string bytes = good;
        if (damaged) bytes[0] = static_cast<char>(bytes[0] ^ 0x01);  // the stored noise's first byte
        std::fstream file(drive_ / "FOO.DWC", std::ios::in | std::ios::out | std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const auto check = [&] { return services_->checkAgainstArc("D:\\FOO.ARC", "D:\\FOO.DWC").difference; };

    put(false);
    ASSERT_EQ(services_->runCommand("DWC -T FOO"), 0);
    put(true);
    EXPECT_EQ(check(), std::nullopt) << "the check compares what the test read, without decoding the archive";
    EXPECT_NE(check(), std::nullopt) << "a second check, with no test just made, decodes it";

    put(false);
    ASSERT_EQ(services_->runCommand("DWC -T FOO"), 0);
    ASSERT_EQ(services_->runCommand("CD"), 0);
    put(true);
    EXPECT_NE(check(), std::nullopt) << "the record of a test before the last command";

    put(false);
    ASSERT_EQ(services_->runCommand("DWC -T FOO"), 0);
    writeFile(drive_ / "FOO.DWC", good + "x");
    EXPECT_NE(check(), std::nullopt) << "the record of the archive as it was";
    writeFile(drive_ / "FOO.DWC", good);

    put(true);
    ASSERT_NE(services_->runCommand("DWC -T FOO"), 0) << "a test that fails";
    EXPECT_NE(check(), std::nullopt);
}

// The interpreter looks along the DOS PATH (C:\DOS) alone: a program in the
// current directory, where the conversion unpacks archives, is never run.
TEST_F(SessionServices, RunCommandNeverRunsAProgramOfTheCurrentDirectory) {
    writeFile(drive_ / "HERE.EXE", "#!/bin/sh\nexit 3\n");
    chmod((drive_ / "HERE.EXE").c_str(), 0755);
    EXPECT_EQ(services_->runCommand("HERE"), 1);
}

}  // namespace
