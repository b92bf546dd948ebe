// The archiver's command line and its default options from DWCOPT: which
// words set -B and -o, and which are refused, with what message.

#include <gtest/gtest.h>

#include "tools/dwc/command_line.h"

#include "tools/common/program.h"

namespace {

using tools::dwc::Action;
using tools::dwc::parseCommandLine;
using tools::UsageError;

// For a refused row only the error text is compared; best and overwrite are not looked at. The
// dwcopt text goes straight to the parser, so the test neither reads nor changes the environment.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* dwcopt;
    bool best;
    bool overwrite;
    const char* error;   // nullptr: accepted
};

// Letters joined to the command are read one by one in either case: "xob" is extract with
// overwrite and best. DWCOPT is stricter: each word must be exactly one -B or /B, so "-BO" is
// refused as a whole, and one bad word refuses the line even after a good one.
TEST(DwcCommandLine, OptionsFromTheLineAndFromDwcopt) {
    const OptionCase cases[] = {
        // -B on the command line, apart or after the command letter
        {"no options", {"a", "FOO"}, "", false, false, nullptr},
        {"-B apart", {"a", "FOO", "-B"}, "", true, false, nullptr},
        {"/b apart, lower case", {"/b", "-M=", "FOO", "*.*"}, "", true, false, nullptr},
        {"after the letter", {"aB", "FOO"}, "", true, false, nullptr},
        {"with o after the letter", {"xob", "FOO"}, "", true, true, nullptr},
        {"unknown letter after the command", {"aZ", "FOO"}, "", false, false, "unknown command: aZ"},
        // DWCOPT: blank-separated words, each -B or /B
        {"DWCOPT -B", {"-M=", "FOO", "*.*"}, "-B", true, false, nullptr},
        {"DWCOPT /b", {"-T", "FOO"}, "/b", true, false, nullptr},
        {"DWCOPT with blanks and tabs", {"a", "FOO"}, "  -B\t ", true, false, nullptr},
        {"DWCOPT twice", {"a", "FOO"}, "-B /B", true, false, nullptr},
        {"DWCOPT blank", {"a", "FOO"}, "   ", false, false, nullptr},
        {"DWCOPT and the line agree", {"a", "FOO", "-B"}, "-B", true, false, nullptr},
        {"DWCOPT unknown option", {"a", "FOO"}, "-X", false, false, "DWCOPT: unknown option '-X' (DWCOPT may hold only -B)"},
        {"DWCOPT overwrite is no default", {"x", "FOO"}, "-o", false, false, "DWCOPT: unknown option '-o'"},
        {"DWCOPT joined letters", {"a", "FOO"}, "-BO", false, false, "DWCOPT: unknown option '-BO'"},
        {"DWCOPT a command", {"a", "FOO"}, "a", false, false, "DWCOPT: unknown option 'a'"},
        {"DWCOPT one bad word among good", {"a", "FOO"}, "-B -Q", false, false, "DWCOPT: unknown option '-Q'"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            tools::dwc::CommandLine line = parseCommandLine(c.arguments, c.dwcopt);
            // Fails when a row that expects an error was accepted.
            EXPECT_EQ(c.error, nullptr) << "accepted";
            EXPECT_EQ(line.best, c.best);
            EXPECT_EQ(line.overwrite, c.overwrite);
            EXPECT_EQ(line.archive, "FOO");
        } catch (const UsageError& error) {
            // Fatal, since the next line would search for a null pointer when a row that should be
            // accepted is refused.
            ASSERT_NE(c.error, nullptr) << error.what();
            // A substring match, so rows may leave out the closing hint about what DWCOPT may
            // hold, which the first refused DWCOPT row spells out.
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// One option stands before the command and one between the archive and the file. Neither may shift
// the positions: "m" is still the command, FOO the archive, and A.TXT the only name.
TEST(DwcCommandLine, TheOptionsAreNoFilesAndNoCommand) {
    tools::dwc::CommandLine line = parseCommandLine({"-B", "m", "FOO", "-o", "A.TXT"}, "");
    EXPECT_EQ(line.action, Action::move);
    EXPECT_EQ(line.names, std::vector<std::string>{"A.TXT"});
    EXPECT_TRUE(line.best);
    EXPECT_TRUE(line.overwrite);
}

// Every form a DOS command line or a host shell writes: dash forms, grouped
// or not, the DOS command words and slash switches, and "--" before a file
// whose name starts with a dash.
TEST(DwcCommandLine, DashAndDosFormsOfTheCommand) {
    // A move without file names takes "*.*", while test and extract leave the names empty. What
    // follows -M depends on the '=': "-M=FOO" attaches the archive name, but in "-mB" the B is the
    // best option and the archive is the next word. After "--" a leading dash no longer marks an
    // option, so "-READ.ME" is a file to add.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Action action;
        const char* archive;
        std::vector<std::string> names;
        bool overwrite;
        bool best;
    } cases[] = {
        {"-M= as the conversion writes it", {"-M=", "FOO", "*.*"}, Action::move, "FOO", {"*.*"}, false, false},
        {"-M=FOO", {"-M=FOO", "A.TXT"}, Action::move, "FOO", {"A.TXT"}, false, false},
        {"-M apart", {"-M", "FOO"}, Action::move, "FOO", {"*.*"}, false, false},
        {"-mB: an option letter after -m", {"-mB", "FOO"}, Action::move, "FOO", {"*.*"}, false, true},
        {"-T as the conversion writes it", {"-T", "FOO"}, Action::test, "FOO", {}, false, false},
        {"-xo grouped", {"-xo", "FOO"}, Action::extract, "FOO", {}, true, false},
        {"-x -o apart, the switch last", {"-x", "FOO", "-o"}, Action::extract, "FOO", {}, true, false},
        {"/x and /o", {"/x", "FOO", "/o"}, Action::extract, "FOO", {}, true, false},
        {"/M=FOO", {"/M=FOO"}, Action::move, "FOO", {"*.*"}, false, false},
        {"xo", {"xo", "FOO"}, Action::extract, "FOO", {}, true, false},
        {"a file named with a dash after --", {"a", "FOO", "--", "-READ.ME"}, Action::add, "FOO", {"-READ.ME"}, false, false},
    };
    // There is no try block here: a row the parser refuses throws out of the test and ends it, so
    // the rows after it do not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tools::dwc::CommandLine line = parseCommandLine(c.arguments, "");
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.archive, c.archive);
        EXPECT_EQ(line.names, c.names);
        EXPECT_EQ(line.overwrite, c.overwrite);
        EXPECT_EQ(line.best, c.best);
    }
    // The counterpart of the "-mB" row: a letter after -m that is no option is refused, not taken
    // as an archive name.
    EXPECT_THROW(parseCommandLine({"-mZ", "FOO"}, ""), UsageError);
    // A shortened long option is enough, and neither version nor help needs an archive name.
    EXPECT_EQ(parseCommandLine({"--vers"}, "").action, Action::version);
    EXPECT_EQ(parseCommandLine({"/?"}, "").action, Action::help);
}

}  // namespace
