// The command line as getopt_long reads it for every program: the forms GNU
// programs accept, the words left as operands, and the wording of each error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/option_parser.h"

namespace {

using options::Argument;
using Words = std::vector<std::string>;

// A FoundOption's row is an index into this table, so found() can only spell out what was parsed
// with it. The zero in drive's row leaves it without a short letter. The prefix cases lean on
// these names: --dr fits both dry-run and drive and is refused, while --dri fits drive alone.
constexpr options::OptionSpec kTable[] = {
    options::kHelpOption,
    options::kVersionOption,
    {"recursive", 'r'},
    {"dry-run", 'n'},
    {"drive", 0, Argument::required},
    {"jobs", 'j', Argument::required},
    {"colour", 'c', Argument::optional},
};

// What was found, written out: "recursive jobs=4 | A B".
std::string found(const options::ParsedArguments& parsed) {
    std::string text;
    for (const options::FoundOption& option : parsed.options) {
        // There is no bounds check: a result parsed with another table would print wrong names or
        // read past the end.
        const options::OptionSpec& row = kTable[option.row];
        text += row.longName;
        if (option.value) text += "=" + *option.value;
        text += " ";
    }
    // The space after each option and before each operand keeps both sides of the bar uniform: no
    // words give "|", and -r A gives "recursive | A".
    text += "|";
    for (const std::string& operand : parsed.operands) text += " " + operand;
    return text;
}

TEST(OptionParser, ReadsEveryFormGnuProgramsAccept) {
    // The place decides what becomes of -n after an operand: with beforeOperands, reading stops at
    // /C and -n stays an operand; with anywhere, it would be found as dry-run.
    const struct {
        const char* name;
        Words words;
        options::OptionPlace place;
        const char* found;
    } cases[] = {
        {"nothing", {}, options::OptionPlace::anywhere, "|"},
        {"grouped short options", {"-rn", "A"}, options::OptionPlace::anywhere, "recursive dry-run | A"},
        {"a value attached and apart", {"-j4", "-j", "5"}, options::OptionPlace::anywhere, "jobs=4 jobs=5 |"},
        {"a value in a group", {"-rj4"}, options::OptionPlace::anywhere, "recursive jobs=4 |"},
        {"--opt=value and --opt value", {"--jobs=2", "--drive", "A:=/x"}, options::OptionPlace::anywhere, "jobs=2 drive=A:=/x |"},
        {"an unambiguous prefix", {"--recur", "--dri=B:=y"}, options::OptionPlace::anywhere, "recursive drive=B:=y |"},
        {"an optional value only attached", {"--colour", "red", "--colour=blue", "-cgreen"}, options::OptionPlace::anywhere,
         "colour colour=blue colour=green | red"},
        {"options after operands", {"A", "-r", "B"}, options::OptionPlace::anywhere, "recursive | A B"},
        {"-- ends the options", {"-r", "--", "-n", "--jobs"}, options::OptionPlace::anywhere, "recursive | -n --jobs"},
        {"a lone dash is an operand", {"-", "-r"}, options::OptionPlace::anywhere, "recursive | -"},
        {"before operands only", {"-r", "/C", "DIR", "-n"}, options::OptionPlace::beforeOperands, "recursive | /C DIR -n"},
        {"a value that looks like an option", {"--drive", "-r"}, options::OptionPlace::anywhere, "drive=-r |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(options::parse(kTable, c.words, c.place)), c.found);
    }
}

TEST(OptionParser, SaysWhatIsWrongInGnuWords) {
    // An abbreviated option is reported by its full name (--rec=yes names --recursive), an unknown
    // one as typed with its value, and a bad letter in a group by itself: -rxn names just x.
    const struct {
        Words words;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"--dr"}, "option '--dr' is ambiguous; possibilities: '--dry-run' '--drive'"},
        {{"--recursive=yes"}, "option '--recursive' doesn't allow an argument"},
        {{"--rec=yes"}, "option '--recursive' doesn't allow an argument"},
        {{"--jobs"}, "option '--jobs' requires an argument"},
        {{"-j"}, "option requires an argument -- 'j'"},
        {{"-rj"}, "option requires an argument -- 'j'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-rxn"}, "invalid option -- 'x'"},
        {{"A", "-?"}, "invalid option -- '?'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front());
        try {
            (void)options::parse(kTable, c.words);
            // Reached when parse() returns instead of throwing; the failure isn't fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const options::UsageError& error) {
            // Wrapped in a string so that the texts are compared, not two pointers.
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

// getopt keeps its place in globals: every parse starts afresh.
TEST(OptionParser, EachParseStartsAfresh) {
    // Throws in the middle of a group, after r was taken, so a place kept inside that word would
    // spoil the next parse.
    EXPECT_THROW((void)options::parse(kTable, {"-rx"}), options::UsageError);
    EXPECT_EQ(found(options::parse(kTable, {"-n", "A"})), "dry-run | A");
    // One word after a parse of two: an index left over from before would skip B.
    EXPECT_EQ(found(options::parse(kTable, {"B"})), "| B");
}

TEST(OptionParser, HelpVersionAndUsageErrorLinesAreAlikeForEveryProgram) {
    // The version macro must be a string literal, as it is joined to its neighbours at compile
    // time. The name kavren stands alone; another program's name is followed by it in brackets.
    EXPECT_EQ(options::versionLine("kavren"), "kavren " KAVREN_VERSION "\n");
    EXPECT_EQ(options::versionLine("kavren-dwc"), "kavren-dwc (kavren) " KAVREN_VERSION "\n");
    EXPECT_EQ(options::usageErrorLines("DWC", "no archive named"), "DWC: no archive named\nTry 'DWC --help'\n");
}

}  // namespace
