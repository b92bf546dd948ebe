// Ctrl-C while a program runs ends the program, not the interpreter: at the
// prompt on a real pseudo-terminal, the interpreter waits for its program as
// system() does and prompts again, as COMMAND.COM comes back after a program
// broken off.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "shell/shell_run.h"

namespace shell::test {
namespace {

using namespace std::chrono_literals;

std::size_t promptsIn(const std::string& screen) {
    std::size_t count = 0;
    for (std::size_t at = screen.find("C:\\>"); at != std::string::npos; at = screen.find("C:\\>", at + 1)) ++count;
    return count;
}

bool waitForPrompts(testing_support::PtyProcess& shell, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (promptsIn(shell.output()) < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        shell.drain(20ms);
    }
    return true;
}

class ProgramInterrupt : public ShellRun {};

TEST_F(ProgramInterrupt, CtrlCEndsTheProgramAndThePromptComesBack) {
    // A program that says it runs and then waits for input: D:\WAIT.EXE (the
    // DOS PATH is no host PATH, so its host programs go by their host paths).
    std::ofstream(driveD() / "WAIT.EXE") << "#!/bin/sh\necho waiting\nexec /bin/cat\n";
    chmod((driveD() / "WAIT.EXE").c_str(), 0755);
    setVariable("HOME", scratch().string());  // no ~/.editrc of the user's
    testing_support::PtyProcess shell({testing_support::program("kavren-command").string()});
    ASSERT_TRUE(waitForPrompts(shell, 1)) << shell.output();
    shell.type("D:\\WAIT\r");
    ASSERT_TRUE(shell.waitFor("waiting")) << shell.output();
    shell.type("ping\r");
    ASSERT_TRUE(shell.waitFor("ping\r\nping")) << shell.output();  // echoed by the terminal, then by cat
    shell.type("\x03");
    ASSERT_TRUE(waitForPrompts(shell, 2)) << shell.output();
    shell.type("ECHO still here\r");
    ASSERT_TRUE(shell.waitFor("still here\r\n")) << shell.output();
    shell.type("EXIT\r");
    EXPECT_EQ(shell.wait(), 0) << shell.output();
    EXPECT_FALSE(shell.endedBySignal());
}

}  // namespace
}  // namespace shell::test
