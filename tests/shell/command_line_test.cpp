// The line parser: redirections anywhere, quotes, pipes, the command word and
// the arguments internal commands and programs get.

#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "shell/case_name.h"
#include "shell/invocation.h"
#include "shell/redirection.h"

namespace shell {
namespace {

// One line and what extractRedirections must make of it. When syntaxError is set the other
// expectations are not compared, so those cases fill them with placeholders.
struct RedirectionCase {
    const char* line;
    const char* command;  // what is left for the command
    const char* input;    // nullptr: none
    const char* output;
    bool append;
    bool syntaxError;
};

// Prints the line itself as the name of the case, through printCaseName, because these lines hold
// backslashes and quotes that a test name can't carry.
void PrintTo(const RedirectionCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class RedirectionTest : public ::testing::TestWithParam<RedirectionCase> {};

// The text left for the command is compared exactly, blanks included, since the redirection is cut
// out and the rest is not tidied.
TEST_P(RedirectionTest, IsTakenOutOfTheLine) {
    const RedirectionCase& c = GetParam();
    RedirectedCommand parsed = extractRedirections(c.line);
    EXPECT_EQ(parsed.syntaxError, c.syntaxError);
    if (c.syntaxError) return;
    EXPECT_EQ(parsed.command, c.command);
    // A missing name becomes "-" on both sides, so that absent and expected-absent compare equal.
    // A case can't use "-" as a real file name, as it would look the same as none.
    EXPECT_EQ(parsed.redirections.input.value_or("-"), c.input ? c.input : "-");
    EXPECT_EQ(parsed.redirections.output.value_or("-"), c.output ? c.output : "-");
    EXPECT_EQ(parsed.redirections.append, c.append);
}

// Of two outputs the last one wins, together with its mode: "DIR >>A >B" writes to B without
// appending. A name ends at a separator or a slash, which stays in the command, so "ECHO a>b,c"
// leaves "ECHO a,c"; the colon of "NUL:" is dropped instead. Quotes hide a redirection sign when
// they are closed: in "ECHO \"odd >x" the sign still counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, RedirectionTest,
    ::testing::Values(
        RedirectionCase{"CD >TEMP.$$$", "CD ", nullptr, "TEMP.$$$", false, false},
        RedirectionCase{"DIR d:\\path\\*.* >TEMP.$$$", "DIR d:\\path\\*.* ", nullptr, "TEMP.$$$", false, false},
        RedirectionCase{"CD>TEMP.$$$", "CD", nullptr, "TEMP.$$$", false, false},
        RedirectionCase{"CD > TEMP.$$$", "CD ", nullptr, "TEMP.$$$", false, false},
        RedirectionCase{">OUT DIR", " DIR", nullptr, "OUT", false, false},
        RedirectionCase{"DIR >>LOG.TXT /W", "DIR  /W", nullptr, "LOG.TXT", true, false},
        RedirectionCase{"DIR >LOG/W", "DIR /W", nullptr, "LOG", false, false},
        RedirectionCase{"SORT <IN.TXT >OUT.TXT", "SORT  ", "IN.TXT", "OUT.TXT", false, false},
        RedirectionCase{"SORT>OUT<IN", "SORT", "IN", "OUT", false, false},
        RedirectionCase{"DIR >NUL:", "DIR ", nullptr, "NUL", false, false},
        RedirectionCase{"DIR >PRN: x", "DIR  x", nullptr, "PRN", false, false},
        RedirectionCase{"DIR >A >B", "DIR  ", nullptr, "B", false, false},
        RedirectionCase{"DIR >>A >B", "DIR  ", nullptr, "B", false, false},
        RedirectionCase{"ECHO a>b,c", "ECHO a,c", nullptr, "b", false, false},
        RedirectionCase{"ECHO \"a > b\"", "ECHO \"a > b\"", nullptr, nullptr, false, false},
        RedirectionCase{"ECHO \"a\" > \"b\"", "ECHO \"a\" ", nullptr, "\"b\"", false, false},
        RedirectionCase{"ECHO \"odd >x", "ECHO \"odd ", nullptr, "x", false, false},
        RedirectionCase{"ECHO x >", "", nullptr, nullptr, false, true},
        RedirectionCase{"ECHO x > ;", "", nullptr, nullptr, false, true},
        RedirectionCase{"TYPE <", "", nullptr, nullptr, false, true}));

// The expected stages keep the blanks beside the bars; they matter just when syntaxError is false.
struct PipelineCase {
    const char* line;
    std::vector<std::string> stages;
    bool syntaxError;
};

void PrintTo(const PipelineCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class PipelineTest : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(PipelineTest, SplitsAtUnquotedBars) {
    const PipelineCase& c = GetParam();
    Pipeline pipeline = splitPipeline(c.line);
    EXPECT_EQ(pipeline.syntaxError, c.syntaxError);
    if (!c.syntaxError) {
        EXPECT_EQ(pipeline.stages, c.stages);
    }
}

// An empty line is one empty stage and no error, but a bar with nothing on one side of it is: "A
// ||B" has an empty stage in the middle, "A |" one at the end. Blanks are not trimmed, so "DIR |
// SORT" gives "DIR " and " SORT".
INSTANTIATE_TEST_SUITE_P(Lines, PipelineTest,
                         ::testing::Values(PipelineCase{"DIR", {"DIR"}, false},
                                           PipelineCase{"", {""}, false},
                                           PipelineCase{"DIR | SORT", {"DIR ", " SORT"}, false},
                                           PipelineCase{"A|B|C", {"A", "B", "C"}, false},
                                           PipelineCase{"ECHO \"a|b\"", {"ECHO \"a|b\""}, false},
                                           PipelineCase{"A ||B", {}, true},
                                           PipelineCase{"A |", {}, true},
                                           PipelineCase{"| A", {}, true}));

// The word keeps the case it was typed in, while internalName is in upper case. The tail starts
// with the character that ended the word, so " c:" keeps its blank.
struct CommandWordCase {
    const char* text;
    const char* word;
    const char* tail;
    const char* internalName;  // what the internal table is searched for
};

void PrintTo(const CommandWordCase& c, std::ostream* out) { test::printCaseName(c.text, out); }

class CommandWordTest : public ::testing::TestWithParam<CommandWordCase> {};

// The internal name is derived from the word that was split off and not from the whole text, so a
// wrong split shows in both checks.
TEST_P(CommandWordTest, EndsAtSeparatorsAndSwitch) {
    const CommandWordCase& c = GetParam();
    CommandWords words = splitCommandWord(c.text);
    EXPECT_EQ(words.word, c.word);
    EXPECT_EQ(words.tail, c.tail);
    EXPECT_EQ(internalCommandName(words.word), c.internalName);
}

// The word and the internal name end at different places. "cd..", "cd\\work" and "echo." stay
// whole as words, yet the name stops at the dot or backslash, which gives CD and ECHO. By the same
// rule "C:\\DOS\\DWC" is looked up as "C" and "\\DIR" as an empty name, so a typed path does not
// turn into the internal command at its end. Separators before the word are skipped.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandWordTest,
    ::testing::Values(CommandWordCase{"CD ", "CD", " ", "CD"},
                      CommandWordCase{"  dir c:", "dir", " c:", "DIR"},
                      CommandWordCase{"dir/w", "dir", "/w", "DIR"},
                      CommandWordCase{"cd..", "cd..", "", "CD"},
                      CommandWordCase{"cd\\work", "cd\\work", "", "CD"},
                      CommandWordCase{"echo.", "echo.", "", "ECHO"},
                      CommandWordCase{",;=COPY a b", "COPY", " a b", "COPY"},
                      CommandWordCase{"DWC -M= FOO *.*", "DWC", " -M= FOO *.*", "DWC"},
                      CommandWordCase{"DWC=x", "DWC", "=x", "DWC"},
                      CommandWordCase{"PKunpak A:\\ARCS\\FOO", "PKunpak", " A:\\ARCS\\FOO", "PKUNPAK"},
                      CommandWordCase{"C:\\DOS\\DWC -T FOO", "C:\\DOS\\DWC", " -T FOO", "C"},
                      CommandWordCase{"\\DIR", "\\DIR", "", ""},
                      CommandWordCase{"Z:", "Z:", "", "Z"},
                      CommandWordCase{"\tEXIT", "EXIT", "", "EXIT"}));

// One tail split in two ways, side by side, so that a change to one splitter that leaks into the
// other shows up.
struct ArgumentsCase {
    const char* tail;
    std::vector<std::string> internal;  // as internal commands split them
    std::vector<std::string> program;   // as external programs get them
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) { test::printCaseName(c.tail, out); }

class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, SplitForInternalCommandsAndPrograms) {
    const ArgumentsCase& c = GetParam();
    EXPECT_EQ(splitArguments(c.tail), c.internal);
    EXPECT_EQ(splitProgramArguments(c.tail), c.program);
}

// Programs get their tail split at blanks and tabs alone, so "-M=" reaches them whole. Internal
// commands also split at commas, semicolons and equals signs, which are dropped, and before a
// slash, which is kept: "C:\\WORK/W" becomes "C:\\WORK" and "/W" for them but stays one argument
// for a program.
INSTANTIATE_TEST_SUITE_P(
    Tails, ArgumentsTest,
    ::testing::Values(ArgumentsCase{"", {}, {}},
                      ArgumentsCase{" A:\\ARCS\\FOO", {"A:\\ARCS\\FOO"}, {"A:\\ARCS\\FOO"}},
                      ArgumentsCase{" -M= FOO *.*", {"-M", "FOO", "*.*"}, {"-M=", "FOO", "*.*"}},
                      ArgumentsCase{" -T FOO", {"-T", "FOO"}, {"-T", "FOO"}},
                      ArgumentsCase{"\ta,b;c=d  \t", {"a", "b", "c", "d"}, {"a,b;c=d"}},
                      ArgumentsCase{" C:\\WORK/W /P", {"C:\\WORK", "/W", "/P"}, {"C:\\WORK/W", "/P"}},
                      ArgumentsCase{"/W", {"/W"}, {"/W"}}));

// The switch "/w" is joined to "*.dwc" without a blank and must still come out as a switch of its
// own. Paths and switches each keep the order in which they were typed.
TEST(ClassifyArgumentsTest, SortsPathsFromSwitchesAndUpperCases) {
    CommandArguments arguments = classifyArguments(" *.dwc/w a:\\arcs /v");
    EXPECT_EQ(arguments.paths, (std::vector<std::string>{"*.DWC", "A:\\ARCS"}));
    EXPECT_EQ(arguments.switches, (std::vector<std::string>{"/W", "/V"}));
}

// The meaning of line depends on mode: for oneLine it is the command tail, for usageError the text
// of the message, and for the other modes it is empty.
struct InvocationCase {
    std::vector<std::string> arguments;
    Invocation::Mode mode;
    const char* line;
};

// Brackets mark where one argument ends and the next begins; printCaseName shows them as '_', so
// "/C" and "-x" print as "__C__-x_".
void PrintTo(const InvocationCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) test::printCaseName("[" + argument + "]", out);
}

class InvocationTest : public ::testing::TestWithParam<InvocationCase> {};

TEST_P(InvocationTest, FindsTheCommandLine) {
    const InvocationCase& c = GetParam();
    Invocation invocation = parseInvocation(c.arguments);
    EXPECT_EQ(invocation.mode, c.mode);
    EXPECT_EQ(invocation.line, c.line);
}

// The tail begins directly after the C of "/C", and each later argument is joined on with one
// blank: "/CDIR" gives "DIR", but "/c", "dir", "c:" gives " dir c:". Arguments before "/C", such
// as "/E:1024" or "C:\\", do not reach the line. Without "/C" the interpreter is interactive. A
// long option may be shortened, as "--vers" is.
INSTANTIATE_TEST_SUITE_P(
    Tails, InvocationTest,
    ::testing::Values(InvocationCase{{"/C CD >TEMP.$$$"}, Invocation::Mode::oneLine, " CD >TEMP.$$$"},
                      InvocationCase{{"/c", "dir", "c:"}, Invocation::Mode::oneLine, " dir c:"},
                      InvocationCase{{"/CDIR"}, Invocation::Mode::oneLine, "DIR"},
                      InvocationCase{{"/E:1024", "/P", "/C", "VER"}, Invocation::Mode::oneLine, " VER"},
                      InvocationCase{{"C:\\", "/C", "DIR", "/W"}, Invocation::Mode::oneLine, " DIR /W"},
                      InvocationCase{{}, Invocation::Mode::interactive, ""},
                      InvocationCase{{"/P"}, Invocation::Mode::interactive, ""},
                      InvocationCase{{"--help"}, Invocation::Mode::help, ""},
                      InvocationCase{{"--version"}, Invocation::Mode::version, ""},
                      InvocationCase{{"-h"}, Invocation::Mode::help, ""},
                      InvocationCase{{"-h", "/C", "DIR"}, Invocation::Mode::help, ""},
                      // Host-style options lead; after the tail begins, a dash is the command's.
                      InvocationCase{{"/C", "ECHO", "--help"}, Invocation::Mode::oneLine, " ECHO --help"},
                      InvocationCase{{"/C", "-x"}, Invocation::Mode::oneLine, " -x"},
                      InvocationCase{{"--bogus"}, Invocation::Mode::usageError, "unrecognized option '--bogus'"},
                      InvocationCase{{"-x", "/C", "DIR"}, Invocation::Mode::usageError, "invalid option -- 'x'"},
                      InvocationCase{{"--vers"}, Invocation::Mode::version, ""},
                      InvocationCase{{"--help=x"}, Invocation::Mode::usageError, "option '--help' doesn't allow an argument"},
                      // "--" ends the host-side options: what follows is the tail.
                      InvocationCase{{"--", "/C", "-h"}, Invocation::Mode::oneLine, " -h"}));

}  // namespace
}  // namespace shell
