// The dialogue of a run with input redirected: the target prompt, its
// notices, the completion message and the failure report.

#include <gtest/gtest.h>

#include <regex>

#include "kavren_run.h"

namespace conversion_test {
namespace {

// The tests compare these texts with the output byte for byte, so the odd spellings, the grave
// accent paired with an apostrophe and the blank that ends the question and the prompt must match
// what kavren prints.
const std::string kQuestion = "What SUBDIRECTORY do you WISH to Change TO `dwc' format? ";
const std::string kPrompt = "Form = c:\\XXXX\\XXX or A: or d:\\xxx - ";
const std::string kBackslashNotice = "OOPS - Retry WITHOUT `\\' on the end!";
const std::string kDriveNotice = "OOPS - Retry - MUST have Drive desigator - A:, C: or D:";
const std::string kPathNotice = "OOPS - Retry - not a plain DOS path - no blanks , ; = + * ? or devices!";

// What one refused line produces: the question, a blank line, the prompt (the
// input is not echoed, but kavren ends the prompt's line as the Enter of a
// terminal does), a blank line, the notice and a blank line.
std::string refusal(const std::string& notice) { return kQuestion + "\r\n\r\n" + kPrompt + "\r\n\r\n" + notice + "\r\n\r\n"; }

// Stops after "address " because the segment and offset that follow are not fixed. Use it only to
// compare the start of an output, not the whole.
std::string askedAgainThenInputEnds() { return kQuestion + "\r\n\r\n" + kPrompt + "\r\nInput past end of file in module KAVREN   at address "; }

struct PromptCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold only
    // characters gtest accepts there, such as letters and digits.
    const char* name;
    std::string typed;
    std::string notice;
};
// gtest finds this by argument-dependent lookup and shows the case's name instead of dumping the
// bytes of the struct.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }


class TargetPrompt : public KavrenRun, public ::testing::WithParamInterface<PromptCase> {};

// One line is sent and then the input ends, so status 2 comes from the second question finding no
// input, not from the refusal itself.
TEST_P(TargetPrompt, RefusedLineGetsItsNoticeAndTheQuestionAgain) {
    testing_support::ProcessResult result = kavren(GetParam().typed + "\n");
    EXPECT_EQ(result.status, 2);
    std::string expected = refusal(GetParam().notice) + askedAgainThenInputEnds();
    // Cutting from position 0 cannot throw: an output shorter than expected is compared whole and
    // fails as a plain mismatch.
    EXPECT_EQ(result.out.substr(0, expected.size()), expected) << result.out;
}

// Some cases break two rules and so pin which notice wins. A lone backslash has no drive either,
// yet gets the backslash notice; " C:\DATA" holds a blank, yet gets the drive notice.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TargetPrompt,
    ::testing::Values(PromptCase{"Empty", "", kDriveNotice},
                      PromptCase{"RootWithBackslash", "C:\\", kBackslashNotice},
                      PromptCase{"LoneBackslash", "\\", kBackslashNotice},
                      PromptCase{"TrailingBackslashOfADirectory", "C:\\DATA\\ARCS\\", kBackslashNotice},
                      PromptCase{"NoColon", "C", kDriveNotice},
                      PromptCase{"LeadingBlank", " C:\\DATA", kDriveNotice},
                      // What the interpreter or COPY would read as more than one path.
                      PromptCase{"Blank", "Z:\\DATA\\MY DIR", kPathNotice},
                      PromptCase{"TrailingBlank", "A: ", kPathNotice},
                      PromptCase{"Tab", "C:\\A\tB", kPathNotice},
                      PromptCase{"Comma", "A:\\A,B", kPathNotice},
                      PromptCase{"Semicolon", "A:\\A;B", kPathNotice},
                      PromptCase{"EqualsSign", "A:\\A=B", kPathNotice},
                      PromptCase{"Plus", "A:\\A+B", kPathNotice},
                      PromptCase{"Redirection", "C:\\DATA >C:\\X", kPathNotice},
                      PromptCase{"InputRedirection", "C:<X", kPathNotice},
                      PromptCase{"Pipe", "C:\\A|DEL", kPathNotice},
                      // What names something else than one directory.
                      PromptCase{"Star", "A:\\*", kPathNotice},
                      PromptCase{"QuestionMark", "A:\\ARC?", kPathNotice},
                      PromptCase{"Device", "A:\\CON", kPathNotice},
                      PromptCase{"DeviceWithExtension", "A:\\DATA\\nul.txt", kPathNotice},
                      PromptCase{"SlashForABackslash", "A:/DATA", kPathNotice},
                      PromptCase{"TwoBackslashes", "A:\\\\DATA", kPathNotice},
                      PromptCase{"NameTooLong", "A:\\LONGDIRECTORY", kPathNotice},
                      PromptCase{"TwoDots", "A:\\A.B.C", kPathNotice},
                      PromptCase{"ControlCharacter", "C:\\A\x01", kPathNotice}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(KavrenRun, EveryRefusalAsksAgainUntilAFormIsAccepted) {
    // Three lines: an empty one, "C:\" and "A:". The first two are refused with different notices,
    // and the third leads straight to the work directory's line.
    testing_support::ProcessResult result = kavren("\nC:\\\nA:\n");
    std::string dialogue = refusal(kDriveNotice) + refusal(kBackslashNotice) + kQuestion + "\r\n\r\n" + kPrompt +
                           "\r\n\r\nMaking Temporary SUBDIRECTORY C:\\ABCD1234\r\n";
    EXPECT_EQ(result.out.substr(0, dialogue.size()), dialogue) << result.out;
}

struct AcceptedCase {
    const char* name;
    std::string typed;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }


class AcceptedTarget : public KavrenRun, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedTarget, RunCompletesAndRepeatsTheTargetAsTyped) {
    // The targets have to exist, since one that cannot be listed ends with status 1. DATA serves
    // three of the cases, "$X~1!.{}" one.
    fs::create_directories(diskette() / "DATA");
    fs::create_directories(diskette() / "$X~1!.{}");
    testing_support::ProcessResult result = kavren(GetParam().typed + "\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<std::string> lines = dosLines(result.out);
    ASSERT_FALSE(lines.empty());
    // The target comes back exactly as typed: "a:\data" stays in lower case and
    // "A:\DATA\.\..\DATA" is not shortened to "A:\DATA".
    EXPECT_EQ(lines.back(), "Processing complete for `" + GetParam().typed + "' Subdirectory or Diskette!");
    EXPECT_FALSE(fs::exists(workDirectory()));
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, AcceptedTarget,
    ::testing::Values(AcceptedCase{"LowerCaseDrive", "a:"}, AcceptedCase{"UpperCaseDrive", "A:"},
                      AcceptedCase{"DriveRelativePath", "A:DATA"}, AcceptedCase{"LowerCasePath", "a:\\data"},
                      AcceptedCase{"DotAndDotDot", "A:\\DATA\\.\\..\\DATA"}, AcceptedCase{"DosNameCharacters", "A:\\$X~1!.{}"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(KavrenRun, ExhaustedInputAtThePromptEndsWithTheReportAndStatus2) {
    // No line at all, unlike the "Empty" case above, which sends a newline and is refused with the
    // drive notice.
    testing_support::ProcessResult result = kavren("");
    EXPECT_EQ(result.status, 2);
    // Puts a backslash before each regex metacharacter of the dialogue, so "format?" becomes
    // "format\?"; unescaped, the question mark would make the "t" optional. The address is then
    // matched as four upper-case hex digits, a colon and four more.
    std::regex report(std::regex_replace(kQuestion + "\r\n\r\n" + kPrompt, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)") +
                      "\r\nInput past end of file in module KAVREN   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    // regex_match has to cover the whole output, so anything printed before the question or after
    // the report's line end fails here.
    EXPECT_TRUE(std::regex_match(result.out, report)) << result.out;
    EXPECT_EQ(result.out.find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace conversion_test
