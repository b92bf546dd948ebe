// The one process launcher (Session::runProgram): what a child's end becomes,
// why a start fails, what the child gets, and that the shared state the child
// changed holds afterwards; each for a program started from its file and for
// the same program as a built-in (dos/built_in_program.h), which must not be
// told apart.

#include "dos/host_file.h"
#include "dos/program_launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "dos/built_in_program.h"
#include "dos/session.h"
#include "dos/standard_streams.h"
#include "dos_test_support.h"
#include "session_helper_main.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

enum class HowStarted { fromItsFile, asBuiltIn };

// The built-in helper is a file of its own, the same program as the helper:
// started, it runs as sessionHelperMain in a fork of this test.
void addTheBuiltInHelper() {
    static const bool added = (addBuiltInProgram(fs::canonical(DOS_BUILT_IN_HELPER), sessionHelperMain), true);
    (void)added;
}

// D: over a work directory, H: over the folder of the test helper programs.
class ProgramLaunchTest : public test::DosFixture, public ::testing::WithParamInterface<HowStarted> {
protected:
    ProgramLaunchTest() {
        addTheBuiltInHelper();
        fs::create_directories(root() / "d" / "sub");
        fs::create_directories(root() / "e");
        fs::current_path(root() / "d");
        const fs::path helper = fs::canonical(GetParam() == HowStarted::asBuiltIn ? DOS_BUILT_IN_HELPER : DOS_SESSION_HELPER);
        session_ = std::make_unique<Session>(std::vector<DriveMapping>{
            {'D', root() / "d"}, {'E', root() / "e"}, {'H', helper.parent_path()}});
        auto found = session_->locateHostPath(helper.string());
        if (!found || found.value.dosPath.empty()) throw std::runtime_error("the helper has no DOS path");
        helper_ = found.value.dosPath;
    }
    Session& session() { return *session_; }
    ProgramExit run(std::vector<std::string> arguments) { return session().runProgram({helper_, std::move(arguments), {}, {}}); }
    const std::string& helper() const { return helper_; }

    // What the child wrote to the standard output it inherited, here
    // redirected to a scratch file; its status must be 0.
    std::string outputOf(const ProgramLaunch& launch) {
        auto captured = dos::createTemporaryFile();
        if (!captured) throw std::runtime_error("no scratch file");
        {
            StandardStreamRedirection streams;
            if (streams.redirect(StandardStream::output, captured.value) != DosError::none) throw std::runtime_error("no redirection");
            EXPECT_EQ(session().runProgram(launch).status, 0);
        }
        std::string text(4096, '\0');
        auto count = captured.value.readAt(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
        if (!count) throw std::runtime_error("the scratch file cannot be read");
        text.resize(count.value);
        return text;
    }

private:
    std::unique_ptr<Session> session_;
    std::string helper_;
};

INSTANTIATE_TEST_SUITE_P(BothWays, ProgramLaunchTest, ::testing::Values(HowStarted::fromItsFile, HowStarted::asBuiltIn),
                         [](const ::testing::TestParamInfo<HowStarted>& started) {
                             return started.param == HowStarted::asBuiltIn ? "AsBuiltIn" : "FromItsFile";
                         });

TEST_P(ProgramLaunchTest, EveryEndOfTheChildHasOneStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {"success", {}, 0},
        {"its own exit code", {"exit=3"}, 3},
        {"the largest exit code", {"exit=255"}, 255},
        {"a failed step inside the child", {"X:"}, 1},
        {"killed by SIGTERM", {"signal=15"}, 128 + SIGTERM},
        {"killed by SIGKILL", {"signal=9"}, 128 + SIGKILL},
        {"SIGINT, which the parent ignores while it waits", {"signal=2"}, 128 + SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramExit exit = run(c.arguments);
        EXPECT_TRUE(exit.started());
        EXPECT_EQ(exit.status, c.status);
    }
}

TEST_P(ProgramLaunchTest, AStartThatFailsSaysWhy) {
    writeFile(root() / "d" / "notexec.exe", "MZ");
    chmod((root() / "d" / "notexec.exe").c_str(), 0644);
    writeFile(root() / "d" / "garbage.exe", "\x01\x02\x03 no format the host knows");
    chmod((root() / "d" / "garbage.exe").c_str(), 0755);
    struct Case {
        const char* program;
        DosError error;
    };
    const Case cases[] = {
        {"D:\\MISSING.EXE", DosError::fileNotFound},
        {"D:\\NOPE\\X.EXE", DosError::pathNotFound},
        {"Q:\\X.EXE", DosError::invalidDrive},
        {"D:\\SUB", DosError::accessDenied},
        {"NUL", DosError::accessDenied},
        {"D:\\GARBAGE.EXE", DosError::invalidFormat},
        {"D:\\NOTEXEC.EXE", DosError::accessDenied},  // no execute bit at all: root may not run it either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ProgramExit exit = session().runProgram({c.program, {}, {}, {}});
        EXPECT_FALSE(exit.started());
        EXPECT_EQ(exit.startError, c.error);
    }
}

TEST_P(ProgramLaunchTest, TheChildGetsItsDosNameArgumentsAndTheCurrentDirectory) {
    ASSERT_EQ(session().changeDirectory("D:\\SUB"), DosError::none);
    // The helper makes a file in its working directory: the current DOS directory.
    EXPECT_EQ(run({"touch=here.txt"}).status, 0);
    EXPECT_TRUE(fs::exists(root() / "d" / "sub" / "here.txt"));

    // argv[0] is the DOS path unless a name is given; arguments go over
    // unchanged, never through a host shell.
    for (const std::string& shownName : {std::string(), std::string("C:\\SHOWN.EXE")}) {
        SCOPED_TRACE(shownName);
        EXPECT_EQ(outputOf({helper(), {"args", "a b", ">x", "*.*"}, shownName, {}}),
                  (shownName.empty() ? helper() : shownName) + "\nargs\na b\n>x\n*.*\n");
    }
    EXPECT_FALSE(fs::exists(root() / "d" / "sub" / "x"));
}

TEST_P(ProgramLaunchTest, WhatTheChildChangedHoldsAfterwards) {
    EXPECT_EQ(run({"E:", "D:\\SUB", "D:"}).status, 0);
    // The child changed the drive twice and D:'s directory: both hold here.
    EXPECT_EQ(session().currentDrive(), 'D');
    EXPECT_EQ(session().currentDirectory('D'), "D:\\SUB");
    EXPECT_EQ(run({"E:"}).status, 0);
    EXPECT_EQ(session().currentDrive(), 'E');
    // Also after a child that died of a signal once it had changed something.
    EXPECT_EQ(run({"D:", "signal=15"}).status, 128 + SIGTERM);
    EXPECT_EQ(session().currentDrive(), 'D');
}

TEST_P(ProgramLaunchTest, SigintIsIgnoredOnlyWhileTheChildRuns) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    EXPECT_EQ(run({}).status, 0);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// In the place of a process that joined the run: the program's end is that
// process's end, and what it changed holds for the run.
TEST_P(ProgramLaunchTest, InPlaceTheProgramsEndIsTheJoinedProcesssEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {"its exit code after a change", {"E:", "exit=4"}, 4},
        {"killed by SIGTERM", {"D:", "signal=15"}, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Session joined;  // joins the run this test began
            const ProgramExit exit = joined.runProgramInPlace({helper(), c.arguments, {}, {}});
            _exit(exit.started() ? 100 : 101);  // not reached when the program took this process's place
        }
        int waitStatus = 0;
        ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
        const int status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
        EXPECT_EQ(status, c.status);
        session().reload();
        EXPECT_EQ(session().currentDrive(), c.arguments.front()[0]);
    }
}

TEST_P(ProgramLaunchTest, InPlaceInTheProcessThatBeganTheRunItIsWaitedFor) {
    const ProgramExit exit = session().runProgramInPlace({helper(), {"E:", "exit=3"}, {}, {}});
    EXPECT_TRUE(exit.started());
    EXPECT_EQ(exit.status, 3);
    EXPECT_EQ(session().currentDrive(), 'E');
    EXPECT_EQ(session().runProgramInPlace({"D:\\MISSING.EXE", {}, {}, {}}).startError, DosError::fileNotFound);
}

// A built-in is a fork of this process, yet starts as an exec starts the
// program file: a caught signal has its default action, a descriptor marked
// close-on-exec is closed (the others stay open), it joins the run, and what
// it wrote to a C stream is all there when it has ended.
TEST_P(ProgramLaunchTest, TheChildStartsAsAProgramStartedFromItsFile) {
    struct sigaction caught {};
    caught.sa_handler = [](int) {};
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &caught, &before), 0);
    const int closedOnExec = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(closedOnExec, 0);
    ASSERT_GE(inherited, 0);
    const std::string exe = GetParam() == HowStarted::asBuiltIn ? fs::read_symlink("/proc/self/exe").filename().string()
                                                                : fs::path(DOS_SESSION_HELPER).filename().string();
    EXPECT_EQ(outputOf({helper(),
                        {"exe", "action=" + std::to_string(SIGUSR1), "fd=" + std::to_string(closedOnExec),
                         "fd=" + std::to_string(inherited), "?"},
                        {},
                        {}}),
              exe + "\ndefault\nclosed\nopen\nD C:\\ D:\\ E:\\ H:\\ Z:\\\n");
    ::close(closedOnExec);
    ::close(inherited);
    sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
}  // namespace dos
