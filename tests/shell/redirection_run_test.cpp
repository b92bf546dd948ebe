// Redirection and pipes through the built kavren-command: files are opened
// through the DOS layer, in the DOS directory current at that moment.

#include "shell/shell_run.h"
#include "shell/case_name.h"
#include "support/small_disk.h"

#include <memory>

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// A test here starts on C: in \WORK, which is empty, with \X as the current directory of D:. A
// name without a path therefore lands in a folder the test can look into.
class RedirectionRunTest : public ShellRun {
protected:
    void SetUp() override {
        ShellRun::SetUp();
        fs::create_directories(driveC() / "WORK");
        fs::create_directories(driveD() / "X");
        // D: comes first because goTo also changes the current drive: D: keeps \X as its own
        // directory while the second call makes C: current again. In the other order, relative
        // names would land on D:.
        goTo("D:\\X");
        goTo("C:\\WORK");
        // A program that reads a line from standard input and says what it got.
        writeScript(driveC() / "DOS" / "READ.EXE", "read line\necho \"got $line\"\n");
    }
    fs::path work() const { return driveC() / "WORK"; }
};

TEST_F(RedirectionRunTest, OutputCreatesReplacesAndAppends) {
    // The old content is 26 bytes and the new one 5, so a file opened without being cut to nothing
    // would still show the old tail.
    writeFile(work() / "OUT.TXT", "an older, longer content\r\n");
    EXPECT_EQ(command("ECHO one>OUT.TXT").status, 0);
    EXPECT_EQ(readFile(work() / "OUT.TXT"), "one\r\n");
    // The lower-case name has to reach the same OUT.TXT. The blank before >> belongs to the text
    // of ECHO, hence "two " with a blank in the file.
    EXPECT_EQ(command("ECHO two >>out.txt").status, 0);
    EXPECT_EQ(readFile(work() / "OUT.TXT"), "one\r\ntwo \r\n");
    // A redirection may stand before its command, and appending creates a file that does not exist
    // yet.
    EXPECT_EQ(command(">>NEW.TXT ECHO three").status, 0);
    EXPECT_EQ(readFile(work() / "NEW.TXT"), "three\r\n");
}

TEST_F(RedirectionRunTest, RelativeNamesLandInTheCurrentDirectoryOfTheirDrive) {
    EXPECT_EQ(command("CD D:\\X >HERE.TXT").status, 0);
    EXPECT_EQ(readFile(work() / "HERE.TXT"), "");
    // D:THERE.TXT has a drive but no backslash, so it is taken from the current directory of D:,
    // which is \X. CD without a path prints the directory of C:, since opening the file does not
    // change the current drive.
    EXPECT_EQ(command("CD >D:THERE.TXT").status, 0);
    EXPECT_EQ(readFile(driveD() / "X" / "THERE.TXT"), "C:\\WORK\r\n");
}

TEST_F(RedirectionRunTest, InputAndOutputOfAProgram) {
    writeFile(work() / "IN.TXT", "hello\n");
    ProcessResult result = command("READ <IN.TXT >OUT.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(work() / "OUT.TXT"), "got hello\n");
}

TEST_F(RedirectionRunTest, MessagesStayOnStandardError) {
    ProcessResult result = command("DIR Q: >OUT.TXT");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Invalid drive specification\r\n");
    EXPECT_EQ(readFile(work() / "OUT.TXT"), "");
}

TEST_F(RedirectionRunTest, DeviceNamesAreNoFiles) {
    ProcessResult result = command("DIR >NUL:");
    // NUL with its colon still names the device, so the listing vanishes and \WORK stays empty.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fs::is_empty(work()));
}

TEST_F(RedirectionRunTest, QuotesProtectTheRedirectionCharacters) {
    ProcessResult result = command("ECHO \"a > b | c < d\"");
    // The quotes are printed too: they keep the characters from being operators but remain part of
    // the text.
    EXPECT_EQ(result.out, "\"a > b | c < d\"\r\n");
    EXPECT_TRUE(fs::is_empty(work()));
}

TEST_F(RedirectionRunTest, PipesCarryOneStageToTheNext) {
    ProcessResult result = command("ECHO hello| READ");
    EXPECT_EQ(result.status, 0) << result.err;
    // The carriage return comes from ECHO: it sends "hello\r\n", the script's read drops just the
    // line feed, and echo adds a new one after "got hello\r". In the test with IN.TXT the input
    // has no carriage return, so neither has the output.
    EXPECT_EQ(result.out, "got hello\r\n");
    EXPECT_EQ(command("ECHO again|READ>OUT.TXT").status, 0);
    EXPECT_EQ(readFile(work() / "OUT.TXT"), "got again\r\n");
}

struct FailureCase {
    const char* line;
    const char* err;
};

// googletest finds this function by the type of its argument. Without it, a case would be shown as
// the raw bytes of its two pointers.
void PrintTo(const FailureCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

// The parameter comes in through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class RedirectionFailureTest : public RedirectionRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RedirectionFailureTest, RunsNothing) {
    ProcessResult result = command(GetParam().line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, GetParam().err);
    // A case that redirects into \WORK itself must leave no file behind, not even an empty one.
    EXPECT_TRUE(fs::is_empty(work()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectionFailureTest,
                         ::testing::Values(FailureCase{"READ <NOSUCH.TXT", "File not found\r\n"},
                                           FailureCase{"ECHO x >C:\\NOSUCH\\F.TXT", "File creation error\r\n"},
                                           FailureCase{"ECHO x >Q:F.TXT", "File creation error\r\n"},
                                           FailureCase{"ECHO x >", "Syntax error\r\n"},
                                           FailureCase{"ECHO x ||READ", "Syntax error\r\n"}));

// Output redirected to a file that cannot take it all: the command fails
// with the MS-DOS message, so a listing cut short never passes for a listing.
struct WriteFailureCase {
    // This becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    const char* line;
    bool smallDisk;  // D:\X is a full disk; otherwise a file-size limit holds
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }

class RedirectedWriteFailureTest : public RedirectionRunTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(RedirectedWriteFailureTest, FailsTheCommandWithInsufficientDiskSpace) {
    // Declared outside the branch so that the disk outlives the command that writes to it.
    std::unique_ptr<testing_support::SmallDisk> disk;
    testing_support::ProcessOptions options;
    if (GetParam().smallDisk) {
        disk = std::make_unique<testing_support::SmallDisk>(driveD() / "X", 4096);
        if (!disk->mounted()) GTEST_SKIP() << "only root can mount the small disk";
    } else {
        options.fileSizeLimit = 100;
    }
    for (int i = 0; i < 200; ++i) writeFile(work() / ("FILE" + std::to_string(i) + ".TXT"), "some text");
    // LIST.TXT starts 80 bytes long, below the limit of 100. Appending its own 80 bytes would make
    // 160, so the write fails after 20 more. The limit holds in the child alone, so these files
    // can be written freely.
    writeFile(work() / "LIST.TXT", std::string(80, 'x'));

    ProcessResult result = command(GetParam().line, options);
    // A write beyond the file-size limit raises SIGXFSZ, which by default ends the process and
    // would show here as 128 plus the signal's number. A status of 1 means the interpreter lived
    // on and reported the failure itself.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Insufficient disk space\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectedWriteFailureTest,
    ::testing::Values(WriteFailureCase{"dir_over_a_file_size_limit", "DIR >NEW.TXT", false},
                      WriteFailureCase{"dir_appended_over_a_file_size_limit", "DIR >>LIST.TXT", false},
                      WriteFailureCase{"type_over_a_file_size_limit", "TYPE LIST.TXT >>LIST.TXT", false},
                      WriteFailureCase{"dir_onto_a_full_disk", "DIR >D:LIST.TXT", true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace shell::test
