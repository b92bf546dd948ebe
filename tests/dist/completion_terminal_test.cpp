// The bash completion in a real interactive bash on a pseudo-terminal: what
// TAB makes of the typed line, as readline replaces the word (after the
// ':' or '=' of "--drive A:=", where bash and readline split words apart).

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/process.h"

namespace {

using namespace std::chrono_literals;

TEST(BashCompletionOnATerminal, TheLineBecomesWhatTheUserMeant) {
    if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
    testing_support::TempDir scratch;
    std::filesystem::create_directories(scratch.path() / "floppy");
    std::filesystem::create_directories(scratch.path() / "My Old Archives");
    testing_support::writeFile(scratch.path() / "disk1.img", "");
    testing_support::writeFile(scratch.path() / "notes.txt", "");
    // readline's settings of the test's own: no bracketed paste around each line.
    testing_support::writeFile(scratch.path() / "inputrc", "set enable-bracketed-paste off\n");
    const struct {
        const char* typed;
        const char* becomes;
    } cases[] = {
        {"kavren --drive A:=fl", "kavren --drive A:=floppy/"},
        {"kavren --drive b:=di", "kavren --drive b:=disk1.img "},
        {"kavren --drive=C:=My", "kavren --drive=C:=My\\ Old\\ Archives/"},
        {"kavren --drive a", "kavren --drive a:="},
        {"kavren --recur", "kavren --recursive "},
        {"kavren di", "kavren disk1.img "},
        {"kavren-dwc -M", "kavren-dwc -M= "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        testing_support::ProcessOptions options;
        options.workingDirectory = scratch.path();
        options.setEnv = {{"PS1", "$ "}, {"HOME", scratch.path().string()}, {"INPUTRC", (scratch.path() / "inputrc").string()}};
        testing_support::PtyProcess bash({"/bin/bash", "--norc", "--noprofile", "-i"}, options);
        ASSERT_TRUE(bash.waitFor("$ ")) << bash.output();
        bash.type("source '" KAVREN_COMPLETION_FILE "'; echo sourced\r");
        ASSERT_TRUE(bash.waitFor("sourced\r\n$ ")) << bash.output();
        const std::size_t before = bash.output().size();
        bash.type(std::string(c.typed) + "\t");
        // The line as bash shows it, redrawn or not: echo it back with Ctrl-A and a comment sign.
        bash.drain(300ms);
        bash.type(std::string("\x01") + "echo LINE: '\x05'\r");
        ASSERT_TRUE(bash.waitFor("LINE: ")) << bash.output();
        bash.type("exit\r");
        bash.wait();
        const std::string after = bash.output().substr(before);
        EXPECT_NE(after.find(std::string("LINE: ") + c.becomes + "\r\n"), std::string::npos) << after;
    }
}

}  // namespace
