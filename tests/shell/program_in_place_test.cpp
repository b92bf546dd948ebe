// "COMMAND /C PROGRAM ..." inside a run: the program takes the interpreter's
// place (nothing is left to do after it), and everything a program gets and
// gives back is what the launcher gives: its status and the signal that ended
// it, the signal actions and mask it starts with, its working directory and
// environment, the shared state it changed, Ctrl-C on a terminal. Lines that
// must come back to the interpreter (a redirection, a pipe, a batch file) and
// an interpreter that began the run itself still wait for their program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "shell/shell_run.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

class ProgramInPlaceTest : public ShellRun {
protected:
    void SetUp() override {
        ShellRun::SetUp();
        fs::create_directories(driveD() / "SUB");
        goTo("D:\\SUB");
    }
    // D:\SUB\NAME.EXE, a script with `body`.
    void program(const std::string& name, const std::string& body) { writeScript(driveD() / "SUB" / (name + ".EXE"), body); }
    static std::string parentLine() { return "parent " + std::to_string(getpid()) + "\n"; }
};

TEST_F(ProgramInPlaceTest, TheProgramOfALastLineTakesTheInterpretersPlace) {
    // The program names its parent: this test process when it took the
    // interpreter's place, the interpreter when it was started beside it.
    program("PARENT", "echo parent $PPID\n");
    writeFile(driveD() / "SUB" / "TWICE.BAT", "@PARENT\r\n@PARENT\r\n");
    struct Case {
        const char* name;
        std::string line;
        bool inPlace;
    };
    const Case cases[] = {
        {"a program alone", "PARENT", true},
        {"with arguments", "parent one two", true},
        {"by its path", "D:\\SUB\\PARENT.EXE", true},
        {"its output redirected", "PARENT >OUT.TXT", false},
        {"its input redirected", "PARENT <NUL", false},
        {"in a pipe", "PARENT | PARENT", false},
        {"a batch file's lines", "TWICE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(driveD() / "SUB" / "OUT.TXT");
        const ProcessResult result = command(c.line);
        const std::string out = fs::exists(driveD() / "SUB" / "OUT.TXT") ? readFile(driveD() / "SUB" / "OUT.TXT") : result.out;
        if (c.inPlace) {
            EXPECT_EQ(out, parentLine());
        } else {
            EXPECT_NE(out.find("parent "), std::string::npos) << out;
            EXPECT_EQ(out.find(parentLine()), std::string::npos) << out;
        }
    }
}

TEST_F(ProgramInPlaceTest, AnInterpreterThatBeganTheRunWaitsForItsProgramAndEndsTheRun) {
    program("PARENT", "echo parent $PPID\n");
    const fs::path records = scratch() / "records";
    fs::create_directories(records);
    testing_support::ProcessOptions options;
    options.unsetEnv = {"KAVREN_DOS_STATE"};
    options.setEnv = {{"TMPDIR", records.string()}};
    options.workingDirectory = driveD() / "SUB";
    const ProcessResult result =
        testing_support::run({testing_support::program("kavren-command").string(), "/C PARENT"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("parent "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(parentLine()), std::string::npos) << result.out;
    EXPECT_TRUE(fs::is_empty(records));  // its run's state record went with it
}

TEST_F(ProgramInPlaceTest, TheProgramsEndIsTheInterpretersStatus) {
    struct Case {
        const char* name;
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"success", "exit 0\n", 0},
        {"its exit code", "exit 7\n", 7},
        {"the largest exit code", "exit 255\n", 255},
        {"killed by SIGTERM", "kill -TERM $$\n", 128 + 15},
        {"killed by SIGKILL", "kill -KILL $$\n", 128 + 9},
        {"killed by SIGINT, which the interpreter ignores while it waits", "kill -INT $$\n", 128 + 2},
        // A file-size limit ends a writer by SIGXFSZ, which the interpreter
        // itself ignores (COPY reports a write error instead).
        {"past a file-size limit", "ulimit -f 1\nexec /usr/bin/head -c 100000 /dev/zero >big\n", 128 + 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program("PROG", c.body);
        EXPECT_EQ(command("PROG").status, c.status);
        // The same program waited for (its output redirected) ends the same.
        EXPECT_EQ(command("PROG >NUL").status, c.status);
    }
}

// What /proc tells of a process's signals: "SigBlk:" or "SigIgn:" as a mask
// of the standard signals 1 to 31 (bit n - 1 for signal n). The C library's
// own signals above them are its business: its process launcher ignores
// them in a new child, exec leaves them as they are.
unsigned long long standardSignals(const std::string& status, const std::string& field) {
    const std::size_t at = status.find("\n" + field + "\t");
    if (at == std::string::npos) return ~0ULL;
    return std::strtoull(status.c_str() + at + field.size() + 2, nullptr, 16) & 0x7FFFFFFFULL;
}

TEST_F(ProgramInPlaceTest, TheProgramStartsAsTheLauncherStartsIt) {
    // What a program gets: its working directory, environment, signal
    // actions and mask. In place and waited for, they must be the same. (The
    // DOS PATH is no host PATH: the host programs go by their host paths.)
    program("SHOW",
            "pwd\n"
            "/usr/bin/env\n"
            "exec /usr/bin/grep -E '^Sig(Ign|Blk)' /proc/self/status\n");
    const ProcessResult inPlace = command("SHOW");
    ASSERT_EQ(inPlace.status, 0) << inPlace.err;
    ASSERT_EQ(command("SHOW >SHOWN.TXT").status, 0);
    const std::string waitedFor = readFile(driveD() / "SUB" / "SHOWN.TXT");
    const std::string where = (driveD() / "SUB").string() + "\n";
    EXPECT_TRUE(inPlace.out.starts_with(where)) << inPlace.out;
    const std::size_t signals = inPlace.out.find("\nSig");
    ASSERT_NE(signals, std::string::npos) << inPlace.out;
    EXPECT_EQ(inPlace.out.substr(0, signals), waitedFor.substr(0, waitedFor.find("\nSig")));
    for (const std::string& output : {inPlace.out, waitedFor}) {
        EXPECT_EQ(standardSignals(output, "SigBlk:"), 0u) << output;
        // SIGINT (2), SIGQUIT (3), SIGPIPE (13) and SIGXFSZ (25) have their default action.
        const unsigned long long ignored = standardSignals(output, "SigIgn:");
        for (int signal : {2, 3, 13, 25}) EXPECT_EQ(ignored & (1ULL << (signal - 1)), 0u) << "signal " << signal;
    }
    EXPECT_EQ(standardSignals(inPlace.out, "SigIgn:"), standardSignals(waitedFor, "SigIgn:"));
}

TEST_F(ProgramInPlaceTest, WhatTheProgramChangedInTheSharedStateHoldsForTheRun) {
    // C:\COMMAND.COM is a program too: the interpreter in its place changes
    // the drive and a directory of the run.
    EXPECT_EQ(command("C:\\COMMAND.COM /C A:").status, 0);
    EXPECT_EQ(session().currentDrive(), 'A');
    EXPECT_EQ(command("C:\\COMMAND.COM /C CD D:\\").status, 0);
    EXPECT_EQ(session().currentDirectory('D'), "D:\\");
    EXPECT_EQ(session().currentDrive(), 'A');
    // And a program that failed after its change: the change holds.
    EXPECT_EQ(command("C:\\COMMAND.COM /C D:").status, 0);
    EXPECT_EQ(command("C:\\COMMAND.COM /C CD SUB").status, 0);
    EXPECT_EQ(session().currentDirectory('D'), "D:\\SUB");
    EXPECT_EQ(command("C:\\COMMAND.COM /C NOSUCH").status, 1);
    EXPECT_EQ(session().currentDirectory('D'), "D:\\SUB");
}

TEST_F(ProgramInPlaceTest, AProgramThatCannotStartLeavesTheInterpreterToSaySo) {
    program("NOEXEC", "exit 0\n");
    fs::permissions(driveD() / "SUB" / "NOEXEC.EXE", fs::perms::owner_read | fs::perms::owner_write);
    writeFile(driveD() / "SUB" / "GARBAGE.EXE", std::string("\x01\x02 no program", 13));
    fs::permissions(driveD() / "SUB" / "GARBAGE.EXE", fs::perms::owner_all);
    struct Case {
        const char* line;
        const char* err;
    };
    for (const Case& c : {Case{"NOEXEC", "Access denied\r\n"}, Case{"GARBAGE", "Error in EXE file\r\n"}}) {
        SCOPED_TRACE(c.line);
        const ProcessResult result = command(c.line);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(ProgramInPlaceTest, CtrlCOnTheTerminalEndsTheProgramWithTheBreakStatus) {
    program("WAIT", "echo waiting\nexec /bin/cat\n");
    testing_support::PtyProcess shell({testing_support::program("kavren-command").string(), "/C WAIT"});
    ASSERT_TRUE(shell.waitFor("waiting")) << shell.output();
    shell.type("ping\r");
    ASSERT_TRUE(shell.waitFor("ping\r\nping")) << shell.output();  // echoed by the terminal, then by cat
    shell.type("\x03");
    EXPECT_EQ(shell.wait(), 128 + 2) << shell.output();
    session().reload();
    EXPECT_EQ(session().currentDirectory('D'), "D:\\SUB");
}

}  // namespace
}  // namespace shell::test
