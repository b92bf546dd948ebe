// The dialogue of a run with input redirected: the target prompt, its
// notices, the completion message and the failure report.

#include <gtest/gtest.h>

#include <regex>

#include "kavren_run.h"

namespace conversion_test {
namespace {

const std::string kQuestion = "What SUBDIRECTORY do you WISH to Change TO `dwc' format? ";
const std::string kPrompt = "Form = c:\\XXXX\\XXX or A: or d:\\xxx - ";
const std::string kBackslashNotice = "OOPS - Retry WITHOUT `\\' on the end!";
const std::string kDriveNotice = "OOPS - Retry - MUST have Drive desigator - A:, C: or D:";
const std::string kCommandNotice = "OOPS - Retry - no < > or | allowed in the name!";

// What one refused line produces: the question, a blank line, the prompt (the
// input is not echoed, so the notice's blank line ends the prompt's line), the
// notice and a blank line.
std::string refusal(const std::string& notice) { return kQuestion + "\r\n\r\n" + kPrompt + "\r\n" + notice + "\r\n\r\n"; }

std::string askedAgainThenInputEnds() { return kQuestion + "\r\n\r\n" + kPrompt + "\r\nInput past end of file in module KAVREN   at address "; }

struct PromptCase {
    const char* name;
    std::string typed;
    std::string notice;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }


class TargetPrompt : public KavrenRun, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(TargetPrompt, RefusedLineGetsItsNoticeAndTheQuestionAgain) {
    testing_support::ProcessResult result = kavren(GetParam().typed + "\n");
    EXPECT_EQ(result.status, 2);
    std::string expected = refusal(GetParam().notice) + askedAgainThenInputEnds();
    EXPECT_EQ(result.out.substr(0, expected.size()), expected) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TargetPrompt,
    ::testing::Values(PromptCase{"Empty", "", kDriveNotice},
                      PromptCase{"RootWithBackslash", "C:\\", kBackslashNotice},
                      PromptCase{"LoneBackslash", "\\", kBackslashNotice},
                      PromptCase{"TrailingBackslashOfADirectory", "C:\\DATA\\ARCS\\", kBackslashNotice},
                      PromptCase{"NoColon", "C", kDriveNotice},
                      PromptCase{"LeadingBlank", " C:\\DATA", kDriveNotice},
                      PromptCase{"Redirection", "C:\\DATA >C:\\X", kCommandNotice},
                      PromptCase{"InputRedirection", "C:<X", kCommandNotice},
                      PromptCase{"Pipe", "C:\\A|DEL", kCommandNotice},
                      PromptCase{"ControlCharacter", "C:\\A\tB", kCommandNotice}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(KavrenRun, EveryRefusalAsksAgainUntilAFormIsAccepted) {
    testing_support::ProcessResult result = kavren("\nC:\\\nA:\n");
    std::string dialogue = refusal(kDriveNotice) + refusal(kBackslashNotice) + kQuestion + "\r\n\r\n" + kPrompt +
                           "\r\nMaking Temporary SUBDIRECTORY C:\\ABCD1234\r\n";
    EXPECT_EQ(result.out.substr(0, dialogue.size()), dialogue) << result.out;
}

struct AcceptedCase {
    const char* name;
    std::string typed;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }


class AcceptedTarget : public KavrenRun, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedTarget, RunCompletesAndRepeatsTheTargetAsTyped) {
    testing_support::ProcessResult result = kavren(GetParam().typed + "\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<std::string> lines = dosLines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Processing complete for `" + GetParam().typed + "' Subdirectory or Diskette!");
    EXPECT_FALSE(fs::exists(workDirectory()));
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, AcceptedTarget,
    ::testing::Values(AcceptedCase{"LowerCaseDrive", "a:"}, AcceptedCase{"UpperCaseDrive", "A:"},
                      AcceptedCase{"DigitBeforeTheColon", "1:"}, AcceptedCase{"DriveRelativePath", "A:DATA"},
                      AcceptedCase{"MissingDirectory", "A:\\NO\\SUCH"}, AcceptedCase{"BlankInside", "A:\\MY DIR"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(KavrenRun, ExhaustedInputAtThePromptEndsWithTheReportAndStatus2) {
    testing_support::ProcessResult result = kavren("");
    EXPECT_EQ(result.status, 2);
    std::regex report(std::regex_replace(kQuestion + "\r\n\r\n" + kPrompt, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)") +
                      "\r\nInput past end of file in module KAVREN   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(result.out, report)) << result.out;
    EXPECT_EQ(result.out.find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace conversion_test
