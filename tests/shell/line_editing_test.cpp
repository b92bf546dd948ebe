// The interactive prompt on a real pseudo-terminal: the typed line can be
// edited and earlier lines recalled with the arrow keys. (Redirected input is
// read plainly, byte for byte: the interactive tests on pipes show that.)

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/shell_run.h"

namespace shell::test {
namespace {

using namespace std::chrono_literals;

const std::string kPrompt = "C:\\>";
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kLeft = "\x1b[D", kBackspace = "\x7f";

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A fresh prompt follows a line end; the editor redraws a recalled line after
// a lone carriage return.
bool waitForFreshPrompts(testing_support::PtyProcess& shell, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (countOf(shell.output(), "\n" + kPrompt) < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        shell.drain(20ms);
    }
    return true;
}

// The lines the commands printed: every line that is neither empty nor holds
// the prompt (the typed and redrawn lines follow it).
std::vector<std::string> printedLines(const std::string& screen) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = screen.substr(start, end - start);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.find(kPrompt) == std::string::npos) lines.push_back(line);
    }
    return lines;
}

class LineEditing : public ShellRun {};

TEST_F(LineEditing, TypedLinesCanBeEditedAndRecalled) {
#ifndef KAVREN_LINE_EDITING
    GTEST_SKIP() << "kavren-command was built without libedit";
#endif
    const struct {
        const char* name;
        std::vector<std::string> typed;  // one entry per line, Enter included
        std::vector<std::string> printed;
    } cases[] = {
        {"up-arrow and Enter run the last line again", {"ECHO one\r", kUp + "\r"}, {"one", "one"}},
        {"two up-arrows go two lines back", {"ECHO one\r", "ECHO two\r", kUp + kUp + "\r"}, {"one", "two", "one"}},
        {"down-arrow comes forward again", {"ECHO one\r", "ECHO two\r", kUp + kUp + kDown + "\r"},
         {"one", "two", "two"}},
        {"a recalled line can be changed", {"ECHO one\r", kUp + kBackspace + kBackspace + kBackspace + "six\r"},
         {"one", "six"}},
        {"the cursor moves within the line", {"ECHO hree" + kLeft + kLeft + kLeft + kLeft + "t\r"}, {"three"}},
    };
    for (const char* term : {"", "xterm"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (term[0] ? " on an xterm" : " on a terminal of unknown type"));
            setVariable("TERM", term[0] ? std::optional<std::string>(term) : std::nullopt);
            setVariable("HOME", scratch().string());  // no ~/.editrc of the user's
            testing_support::PtyProcess shell({testing_support::program("kavren-command").string()});
            ASSERT_TRUE(waitForFreshPrompts(shell, 1)) << shell.output();
            for (std::size_t i = 0; i < c.typed.size(); ++i) {
                shell.type(c.typed[i]);
                ASSERT_TRUE(waitForFreshPrompts(shell, i + 2)) << shell.output();
            }
            shell.type("EXIT\r");
            EXPECT_EQ(shell.wait(), 0);
            EXPECT_EQ(printedLines(shell.output()), c.printed) << shell.output();
        }
    }
}

}  // namespace
}  // namespace shell::test
