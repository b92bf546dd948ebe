// The dialogue on a real pseudo-terminal: the cleared screen, the prompt and
// the typed text, Ctrl-C at the prompt (typed or redirected input) and the
// key wait, which shows nothing typed during its pause and which Ctrl-C does
// not end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <stdexcept>

#include "kavren_run.h"

namespace conversion_test {
namespace {

using namespace std::chrono_literals;

const std::string kPrompt = "Form = c:\\XXXX\\XXX or A: or d:\\xxx - ";

// What the screen shows: the terminal echoes Ctrl-C as an invisible 0x03, and
// its output processing turns kavren's CR LF into CR CR LF.
std::string screen(std::string bytes) {
    std::string shown;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x03') continue;
        if (bytes.compare(i, 3, "\r\r\n") == 0) continue;
        shown += bytes[i];
    }
    return shown;
}

class KavrenOnTerminal : public KavrenRun {
protected:
    std::unique_ptr<testing_support::PtyProcess> start(const testing_support::ProcessOptions& options = {}) {
        session().reload();
        return std::make_unique<testing_support::PtyProcess>(std::vector<std::string>{testing_support::program("kavren").string()},
                                                             options);
    }

    // Reads until the prompt has been shown `count` times.
    static bool waitForPrompts(testing_support::PtyProcess& kavren, std::size_t count) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::size_t shown = 0;
            for (std::size_t at = kavren.output().find(kPrompt); at != std::string::npos; at = kavren.output().find(kPrompt, at + 1)) ++shown;
            if (shown >= count) return true;
            kavren.drain(100ms);
        }
        return false;
    }

    // Types a key after the report's pause and returns kavren's exit status.
    // On a loaded machine kavren may begin its pause late and throw the key
    // away, so the key is typed again until kavren ends (at most 20 times).
    static int pressKeyAfterThePause(testing_support::PtyProcess& kavren, const std::string& key) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            try {
                kavren.type(key);
            } catch (const std::runtime_error&) {
                return kavren.wait();   // the terminal closed: kavren has just ended
            }
            if (int status = kavren.wait(1s); status != -1) return status;
        }
        return -1;
    }
};

TEST_F(KavrenOnTerminal, ClearsTheScreenFirstAndTheTypedTextFollowsThePrompt) {
    auto kavren = start();
    ASSERT_TRUE(kavren->waitFor(kPrompt)) << kavren->output();
    EXPECT_EQ(kavren->output().rfind("\x1b[H\x1b[2J", 0), 0u) << "the screen is not cleared first";
    kavren->type("a:\r");
    ASSERT_TRUE(kavren->waitFor("Processing complete for `a:' Subdirectory or Diskette!")) << kavren->output();
    EXPECT_NE(kavren->output().find(kPrompt + "a:\r\n"), std::string::npos) << kavren->output();
    EXPECT_EQ(kavren->wait(), 0);
}

// The screen is cleared by the terminal's own sequence (terminfo), and a
// terminal that has none gets no escape byte at all, the editing of the
// typed line included.
TEST_F(KavrenOnTerminal, ClearsTheScreenByTheTerminalsOwnSequenceOrNotAtAll) {
    const struct {
        const char* name;
        std::map<std::string, std::string> setEnv;
        std::vector<std::string> unsetEnv;
        const char* clear;  // what the output starts with; nullptr: no escape byte anywhere
    } cases[] = {
        {"xterm", {{"TERM", "xterm"}}, {}, "\x1b[H\x1b[2J"},
        {"the Linux console", {{"TERM", "linux"}}, {}, "\x1b[H\x1b[J"},
        {"a dumb terminal", {{"TERM", "dumb"}}, {}, nullptr},
        {"no TERM", {}, {"TERM"}, nullptr},
        {"a terminal nobody knows", {{"TERM", "no-such-terminal"}}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ProcessOptions options;
        options.setEnv = c.setEnv;
        options.unsetEnv = c.unsetEnv;
        auto kavren = start(options);
        ASSERT_TRUE(kavren->waitFor(kPrompt)) << kavren->output();
        kavren->type("a:\r");
        ASSERT_TRUE(kavren->waitFor("Processing complete for `a:' Subdirectory or Diskette!")) << kavren->output();
        EXPECT_EQ(kavren->wait(), 0);
        if (c.clear != nullptr) {
            EXPECT_EQ(kavren->output().rfind(c.clear, 0), 0u) << kavren->output();
        } else {
            EXPECT_EQ(kavren->output().find('\x1b'), std::string::npos) << kavren->output();
            EXPECT_EQ(kavren->output().rfind("What SUBDIRECTORY", 0), 0u) << kavren->output();
        }
    }
}

// The typed line is edited as at the interpreter's prompt, and the up arrow
// recalls the lines typed before: a refused one to mend, and in a later run
// the targets of earlier ones (kept in the home's target_history).
TEST_F(KavrenOnTerminal, TheTargetIsEditedAndEarlierTargetsAreRecalled) {
    const std::string kUp = "\x1b[A", kLeft = "\x1b[D", kBackspace = "\x7f";
    auto first = start();
    ASSERT_TRUE(first->waitFor(kPrompt));
    first->type("A:\\\r");
    ASSERT_TRUE(first->waitFor("OOPS - Retry WITHOUT `\\' on the end!")) << first->output();
    ASSERT_TRUE(waitForPrompts(*first, 2)) << first->output();
    first->type(kUp + kBackspace + "\r");
    ASSERT_TRUE(first->waitFor("Processing complete for `A:' Subdirectory or Diskette!")) << first->output();
    EXPECT_EQ(first->wait(), 0);
    EXPECT_EQ(testing_support::readFile(home() / "target_history"), "A:\\\nA:\n");

    // A later run: the last target is one arrow away; an edit in the middle
    // of the line goes where the cursor is.
    auto second = start();
    ASSERT_TRUE(second->waitFor(kPrompt));
    second->drain(100ms);
    second->type(kUp + kLeft + "x" + kBackspace + "\r");
    ASSERT_TRUE(second->waitFor("Processing complete for `A:' Subdirectory or Diskette!")) << second->output();
    EXPECT_EQ(second->wait(), 0);
}

// Ctrl-C with the cursor moved back into the typed text: "*Break*" still
// follows the whole of it.
TEST_F(KavrenOnTerminal, CtrlCAfterTheCursorMovedBackBreaksAfterTheWholeText) {
    auto kavren = start();
    ASSERT_TRUE(kavren->waitFor(kPrompt));
    kavren->type("C:\\DA\x1b[D\x1b[D");
    kavren->drain(200ms);
    kavren->type("\x03");
    ASSERT_TRUE(kavren->waitFor("Hit any key to return to system")) << kavren->output();
    EXPECT_NE(screen(kavren->output()).find(kPrompt + "C:\\DA\b\bDA*Break*\r\n"), std::string::npos) << kavren->output();
    EXPECT_EQ(pressKeyAfterThePause(*kavren, "y"), 130);
}

TEST_F(KavrenOnTerminal, CtrlCAtThePromptBreaksAndWaitsForAKeyTypedAfterThePause) {
    auto kavren = start();
    ASSERT_TRUE(kavren->waitFor(kPrompt));
    kavren->type("C:\\DA");
    ASSERT_TRUE(kavren->waitFor(kPrompt + "C:\\DA"));
    kavren->type("\x03");
    ASSERT_TRUE(kavren->waitFor("Hit any key to return to system")) << kavren->output();
    EXPECT_NE(screen(kavren->output()).find(kPrompt + "C:\\DA*Break*\r\nHit any key to return to system"), std::string::npos)
        << kavren->output();

    // During the pause a key and Ctrl-C are thrown away, unseen: the break
    // was the run's end already, and a second one changes nothing.
    kavren->type("x\x03");
    kavren->drain(300ms);
    EXPECT_EQ(kavren->wait(1500ms), -1) << "a key typed during the pause ended the wait";
    const std::string afterPause = kavren->output().substr(kavren->output().find("Hit any key to return to system"));
    EXPECT_EQ(afterPause.find_first_of("x^\x03"), std::string::npos) << "a key typed during the pause was echoed: " << afterPause;
    EXPECT_EQ(pressKeyAfterThePause(*kavren, "y"), 130);
    EXPECT_FALSE(kavren->endedBySignal());
}

TEST_F(KavrenOnTerminal, FailureReportWaitsForAKey) {
    // The diskette is write-protected, so the interpreter cannot make the
    // scratch file there: the run ends with RunError 53 before the prompt.
    ASSERT_EQ(session().setCurrentDrive('A'), dos::DosError::none);
    fs::permissions(diskette(), fs::perms::owner_read | fs::perms::owner_exec);
    auto kavren = start();
    ASSERT_TRUE(kavren->waitFor("Hit any key to return to system")) << kavren->output();
    EXPECT_NE(kavren->output().find("File not found in module KAVREN   at address "), std::string::npos);
    // Ctrl-C typed during the pause, and a SIGINT sent then, are no key and
    // no end: the run still ends with the status of its report.
    kavren->type("\x03");
    ASSERT_EQ(kill(kavren->pid(), SIGINT), 0);
    kavren->drain(1200ms);
    EXPECT_EQ(kavren->wait(300ms), -1) << "Ctrl-C during the pause ended kavren";
    EXPECT_EQ(pressKeyAfterThePause(*kavren, " "), 2);
    EXPECT_FALSE(kavren->endedBySignal());
    fs::permissions(diskette(), fs::perms::owner_all);
}

// Input from a pipe that stays open, the screen a terminal: Ctrl-C at the
// prompt ends the run as a break does, never by the signal, and the run's
// DOS state record goes with it.
TEST_F(KavrenOnTerminal, CtrlCAtAPromptWithRedirectedInputEndsTheRunAsABreak) {
    const fs::path fifo = temp_.path() / "input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int input = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the input never ends
    ASSERT_GE(input, 0);
    testing_support::TempDir records;
    testing_support::ProcessOptions options;
    options.unsetEnv = {"KAVREN_DOS_STATE"};
    options.setEnv = {{"TMPDIR", records.path().string()}};
    options.workingDirectory = user();
    testing_support::PtyProcess kavren({"/bin/sh", "-c", "exec \"$0\" <'" + fifo.string() + "'", testing_support::program("kavren").string()},
                                       options);
    ASSERT_TRUE(kavren.waitFor(kPrompt)) << kavren.output();
    ASSERT_FALSE(fs::is_empty(records.path())) << "the run has a state record while it runs";
    kavren.type("\x03");
    EXPECT_EQ(kavren.wait(), 130) << kavren.output();
    EXPECT_FALSE(kavren.endedBySignal());
    EXPECT_NE(screen(kavren.output()).find(kPrompt + "*Break*\r\n"), std::string::npos) << kavren.output();
    EXPECT_EQ(kavren.output().find("Hit any key"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(records.path())) << "the run left its DOS state record";
    close(input);
}

// Ctrl-C while a command runs ends that command and then the run, as Ctrl-C
// at the prompt ends it: no further archive is started, everything is put
// back, and the status is 130.
TEST_F(KavrenOnTerminal, CtrlCDuringACommandEndsThatCommandAndThenTheRun) {
    // An unpacker that takes its time, so that Ctrl-C arrives while it runs
    // (by absolute path: the DOS environment has a DOS PATH).
    fs::path unpacker = driveC() / "DOS" / "PKUNPAK.EXE";
    fs::remove(unpacker);
    testing_support::writeFile(unpacker, "#!/bin/sh\n/bin/sleep 20\n");
    fs::permissions(unpacker, fs::perms::owner_all);
    testing_support::writeFile(diskette() / "SLOW.ARC", "not read");
    testing_support::writeFile(diskette() / "THEN.ARC", "not read either");

    auto kavren = start();
    ASSERT_TRUE(kavren->waitFor(kPrompt));
    kavren->type("A:\r");
    ASSERT_TRUE(kavren->waitFor("UNarcing SLOW")) << kavren->output();
    kavren->drain(300ms);
    kavren->type("\x03");
    ASSERT_TRUE(kavren->waitFor("*** 1 archive(s) NOT converted: SLOW", 10s)) << kavren->output();
    EXPECT_EQ(kavren->wait(), 130);
    EXPECT_FALSE(kavren->endedBySignal());
    const std::string shown = screen(kavren->output());
    EXPECT_NE(shown.find("*** SLOW NOT converted - UNarcing failed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Processing complete for `A:' Subdirectory or Diskette!"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("UNarcing THEN"), std::string::npos) << "the run went on after Ctrl-C: " << shown;
    EXPECT_FALSE(fs::exists(workDirectory()));
    session().reload();
    EXPECT_EQ(session().currentDrive(), 'U');
}

}  // namespace
}  // namespace conversion_test
