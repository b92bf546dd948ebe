// COPY through the built kavren-command: the per-file echo and count line,
// copies onto themselves refused, silent overwrite, kept modification times,
// joining, name templates, and destinations that must be directories. What a
// failed or interrupted copy leaves is in copy_safety_test.cpp.

#include "shell/shell_run.h"
#include "shell/case_name.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Every test here runs one or more COPY lines through the real interpreter and checks exit status,
// exact output and the host files behind the DOS drives. The fixture gives each test the same
// three small sources in C:\WORK and makes that the current directory, so a bare A.TXT in a
// command means C:\WORK\A.TXT. The parameterized suites derive from it, and each hands a table of
// command lines to a single test body.
class CopyCommandTest : public ShellRun {
protected:
    // The base SetUp runs first because work() builds on driveC(). A.TXT and B.TXT end in a line
    // break and C.DAT does not, so the joining tests can tell from the bytes alone where one
    // source ends. Both times have even seconds, which DOS's two-second time stamps can hold.
    void SetUp() override {
        ShellRun::SetUp();
        writeFileAt(work() / "A.TXT", "alpha\r\n", utc(1995, 6, 7, 8, 9, 10));
        writeFileAt(work() / "B.TXT", "beta\r\n", utc(1996, 1, 2, 3, 4, 6));
        writeFile(work() / "C.DAT", "gamma");
        goTo("C:\\WORK");
    }
    fs::path work() const { return driveC() / "WORK"; }
};

// One file named without wildcards prints just the count line. The wildcard tests below expect
// each name echoed before it.
TEST_F(CopyCommandTest, NamedFileIsNotEchoed) {
    ProcessResult result = command("COPY A.TXT D:\\COPY.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "        1 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveD() / "COPY.TXT"), "alpha\r\n");
}

// Where a wildcard copy lands. A:'s current directory is A:\ARCS and the copy
// runs from `start`. A destination ending in a backslash is a directory that
// must exist (the ones that do not are below): the copy lands there or nowhere.
struct LandingCase {
    const char* line;
    const char* start;
    // The whole standard output, compared exactly, including the blanks that right-align the
    // count.
    const char* out;
    const char* landsIn;  // host directory below the test's temporary directory
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type. Without it a failure would dump the struct's raw bytes.
void PrintTo(const LandingCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class CopyLandingTest : public CopyCommandTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(CopyLandingTest, CopiesEveryFileIntoTheNamedDirectory) {
    // Both directories exist in every case, so a copy that resolves its destination wrongly has
    // somewhere to land and is caught by the loop at the end.
    fs::create_directories(driveA() / "ARCS");
    fs::create_directories(driveD() / "SUB");
    // This is what makes a bare "A:" differ from "A:\": the first case must end up in A:\ARCS, the
    // last in the root.
    ASSERT_EQ(session().changeDirectory("A:\\ARCS"), dos::DosError::none);
    goTo(GetParam().start);
    ProcessResult result = command(GetParam().line);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
    const fs::path landsIn = driveA().parent_path() / GetParam().landsIn;
    EXPECT_EQ(readFile(landsIn / "A.TXT"), "alpha\r\n");
    EXPECT_EQ(readFile(landsIn / "B.TXT"), "beta\r\n");
    // Paths compare by spelling, so landsIn must be written as the drive helpers build it. With
    // landsIn "a", the root is skipped and ARCS and SUB are searched for a stray A.TXT.
    for (const fs::path& other : {driveA(), driveA() / "ARCS", driveD() / "SUB"}) {
        if (other != landsIn) {
            EXPECT_FALSE(fs::exists(other / "A.TXT")) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CopyLandingTest,
    ::testing::Values(
        // the per-file echo shows each name as typed
        LandingCase{"COPY C:\\WORK\\*.TXT A:", "D:\\", "C:\\WORK\\A.TXT\r\nC:\\WORK\\B.TXT\r\n        2 File(s) copied\r\n", "a/ARCS"},
        LandingCase{"COPY *.TXT D:\\SUB\\", "C:\\WORK", "A.TXT\r\nB.TXT\r\n        2 File(s) copied\r\n", "d/SUB"},
        // a backslash after a drive names its root, wherever its current directory is
        LandingCase{"COPY *.TXT A:\\", "C:\\WORK", "A.TXT\r\nB.TXT\r\n        2 File(s) copied\r\n", "a"}));

TEST_F(CopyCommandTest, CopiesKeepTheSourceModificationTime) {
    // A single name and a wildcard are both tried, so the time must survive either form.
    EXPECT_EQ(command("COPY A.TXT D:\\").status, 0);
    EXPECT_EQ(command("COPY *.TXT A:\\").status, 0);
    EXPECT_EQ(modifiedTime(driveD() / "A.TXT"), utc(1995, 6, 7, 8, 9, 10));
    EXPECT_EQ(modifiedTime(driveA() / "A.TXT"), utc(1995, 6, 7, 8, 9, 10));
    EXPECT_EQ(modifiedTime(driveA() / "B.TXT"), utc(1996, 1, 2, 3, 4, 6));
}

TEST_F(CopyCommandTest, ExistingDestinationIsReplacedSilently) {
    // The old content is longer than the seven new bytes, so overwriting in place without
    // truncating would leave a visible tail.
    writeFile(driveD() / "A.TXT", "a much longer older content that must go entirely\r\n");
    ProcessResult result = command("COPY A.TXT D:\\A.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(driveD() / "A.TXT"), "alpha\r\n");
}

TEST_F(CopyCommandTest, LargeFilesCopyByteForByte) {
    std::string content;
    // The values run from 0 to 250 and repeat every 251 bytes, a prime, so blocks swapped or
    // repeated at a power-of-two buffer size do not line up. They include 26, the DOS end-of-file
    // character, first at i = 183 (1281 % 251), where a text-mode copy would stop. The product
    // stays below 2.1 million, well inside int.
    for (int i = 0; i < 300000; ++i) content += static_cast<char>(i * 7 % 251);
    writeFile(work() / "BIG.BIN", content);
    EXPECT_EQ(command("COPY BIG.BIN D:").status, 0);
    EXPECT_EQ(readFile(driveD() / "BIG.BIN"), content);
}

TEST_F(CopyCommandTest, LongHostNamesCopyUnderTheirAlias) {
    writeFile(work() / "longfilename.txt", "long");
    // The pattern is matched against the DOS alias, and the copy is created under that alias too,
    // not under the long host spelling.
    ProcessResult result = command("COPY LONG*.TXT D:");
    EXPECT_EQ(result.out, "LONG~0IK.TXT\r\n        1 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveD() / "LONG~0IK.TXT"), "long");
}

// A file the interpreter makes beside an entry of its stem (a copy, a
// redirection, a rename) takes that entry's spelling; DOS finds it again
// under the name it was made with.
TEST_F(CopyCommandTest, AFileMadeBesideAnEntryOfItsStemTakesThatEntrysSpelling) {
    // These entries must exist before the copy, since they supply the spellings. MY_S~PLG is the
    // alias of "My Stuff", so copying MY_S~PLG.DWC beside it makes "My Stuff.dwc", with the
    // extension in lower case as well.
    writeFile(driveD() / "My Stuff.arc", "an archive");
    writeFile(driveD() / "games.arc", "an archive");
    writeFile(work() / "MY_S~PLG.DWC", "long stem");
    writeFile(work() / "GAMES.DWC", "short stem");
    ProcessResult copied = command("COPY *.DWC D:\\");
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(readFile(driveD() / "My Stuff.dwc"), "long stem");
    EXPECT_EQ(readFile(driveD() / "games.dwc"), "short stem");
    EXPECT_EQ(command("ECHO redirected >D:\\GAMES.TXT").status, 0);
    EXPECT_EQ(readFile(driveD() / "games.txt"), "redirected \r\n");  // the blank before ">" is echoed, as in DOS
    EXPECT_EQ(command("REN D:\\GAMES.TXT GAMES.BAK").status, 0);
    EXPECT_TRUE(fs::exists(driveD() / "games.bak"));
    // DIR pads the stem to eight characters and adds a blank, hence "MY_S~PLG DWC". Finding both
    // lines shows that the new file shares the archive's alias.
    ProcessResult listed = command("DIR D:\\MY_S~PLG.*");
    EXPECT_NE(listed.out.find("MY_S~PLG ARC"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("MY_S~PLG DWC"), std::string::npos) << listed.out;
}

struct OntoItselfCase {
    const char* line;
    const char* out;
};

void PrintTo(const OntoItselfCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class CopyOntoItselfTest : public CopyCommandTest, public ::testing::WithParamInterface<OntoItselfCase> {};

TEST_P(CopyOntoItselfTest, IsRefused) {
    ProcessResult result = command(GetParam().line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "File cannot be copied onto itself\r\n");
    EXPECT_EQ(result.out, GetParam().out);
    // The source must still hold its bytes: opening it for writing before noticing the clash would
    // have emptied it.
    EXPECT_EQ(readFile(work() / "A.TXT"), "alpha\r\n");
}

// The same file is reached by a missing destination, by other letter case, by its directory, and
// by a path ending in a dot. The wildcard case echoes A.TXT and then stops, so B.TXT is not
// echoed.
INSTANTIATE_TEST_SUITE_P(Lines, CopyOntoItselfTest,
                         ::testing::Values(OntoItselfCase{"COPY A.TXT", "        0 File(s) copied\r\n"},
                                           OntoItselfCase{"COPY a.txt A.TXT", "        0 File(s) copied\r\n"},
                                           OntoItselfCase{"COPY A.TXT C:\\WORK", "        0 File(s) copied\r\n"},
                                           OntoItselfCase{"COPY A.TXT \\WORK\\.", "        0 File(s) copied\r\n"},
                                           OntoItselfCase{"COPY *.TXT .", "A.TXT\r\n        0 File(s) copied\r\n"}));

struct CopyFailureCase {
    const char* line;
    const char* out;
    const char* err;
};

void PrintTo(const CopyFailureCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class CopyFailureTest : public CopyCommandTest, public ::testing::WithParamInterface<CopyFailureCase> {};

TEST_P(CopyFailureTest, ReportsAndCountsNothing) {
    ProcessResult result = command(GetParam().line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
}

// A pattern is reported in expanded form, so "*.dwc" becomes eight question marks and DWC, while a
// plain name is reported as typed. The last two lines fail without a count line, so their output
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, CopyFailureTest,
    ::testing::Values(CopyFailureCase{"COPY *.dwc A:\\ARCS", "        0 File(s) copied\r\n", "????????.DWC File not found\r\n"},
                      CopyFailureCase{"COPY D:\\NOSUCH.TXT A:", "        0 File(s) copied\r\n", "D:\\NOSUCH.TXT File not found\r\n"},
                      CopyFailureCase{"COPY A.TXT D:\\NOSUCH\\X.TXT", "        0 File(s) copied\r\n", "Invalid directory\r\n"},
                      CopyFailureCase{"COPY A.TXT Q:", "", "Invalid drive specification\r\n"},
                      CopyFailureCase{"COPY", "", "Invalid number of parameters\r\n"}));

TEST_F(CopyCommandTest, ReadOnlyDestinationIsNotReplaced) {
    writeFile(driveD() / "A.TXT", "kept");
    // permissions() replaces the whole mode by default, so this also removes the write bit.
    // Renaming over a file needs write access to its directory rather than to the file, so the
    // refusal has to come from the file's own mode.
    fs::permissions(driveD() / "A.TXT", fs::perms::owner_read);
    ProcessResult result = command("COPY A.TXT D:\\");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "File creation error\r\n");
    EXPECT_EQ(result.out, "        0 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveD() / "A.TXT"), "kept");
}

TEST_F(CopyCommandTest, WildcardOntoAMissingDirectoryJoinsTheFiles) {
    // C:\ARCS does not exist and has no trailing backslash, so it is taken as a file name. Both
    // sources go into it in order, and the count is 1 because it counts files made, not files
    // read.
    ProcessResult result = command("COPY *.TXT C:\\ARCS");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "A.TXT\r\nB.TXT\r\n        1 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveC() / "ARCS"), "alpha\r\nbeta\r\n");
}

TEST_F(CopyCommandTest, PlusJoinsIntoTheDestinationOrAppendsToTheFirst) {
    // The three steps share their files and must keep this order: the second changes A.TXT, and
    // the third overwrites B.TXT.
    ProcessResult joined = command("COPY A.TXT+B.TXT D:\\AB.TXT");
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, "A.TXT\r\nB.TXT\r\n        1 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveD() / "AB.TXT"), "alpha\r\nbeta\r\n");

    // With no destination the first source is the target, so C.DAT's five bytes are added to
    // A.TXT. Blanks around the plus are accepted.
    ProcessResult appended = command("COPY A.TXT + C.DAT");
    EXPECT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(readFile(work() / "A.TXT"), "alpha\r\ngamma");

    // B.TXT is both the destination and a later source. Its old content is gone by the time its
    // turn comes, so just "gamma" from C.DAT remains.
    ProcessResult lost = command("COPY C.DAT+B.TXT B.TXT");
    EXPECT_EQ(lost.err, "Content of destination lost before copy\r\n");
    EXPECT_EQ(readFile(work() / "B.TXT"), "gamma");
}

TEST_F(CopyCommandTest, TrailingBackslashOfNoDirectoryFailsAndMakesNothing) {
    writeFile(driveD() / "PLAIN", "a file, no directory");
    // The first three lines cover wildcard, single and joined copies to a missing directory; the
    // fourth puts the backslash after an ordinary file.
    for (const char* line : {"COPY *.TXT D:\\NOSUCH\\", "COPY A.TXT D:\\NOSUCH\\", "COPY A.TXT+B.TXT D:\\NOSUCH\\",
                             "COPY A.TXT D:\\PLAIN\\"}) {
        SCOPED_TRACE(line);
        ProcessResult result = command(line);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "        0 File(s) copied\r\n");
        EXPECT_EQ(result.err, "Invalid directory\r\n");
        EXPECT_EQ(readFile(driveD() / "PLAIN"), "a file, no directory");
        std::vector<std::string> names;
        // This reads the host directory rather than a DOS listing, so a leftover hidden temporary
        // file would show up too.
        for (const auto& entry : fs::directory_iterator(driveD())) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"PLAIN"});
    }
}

TEST_F(CopyCommandTest, TargetTemplateRenamesEachCopy) {
    // The star takes each source's stem, so A.TXT becomes A.BAK. The echo still shows the source
    // names.
    ProcessResult result = command("COPY *.TXT D:*.BAK");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "A.TXT\r\nB.TXT\r\n        2 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveD() / "A.BAK"), "alpha\r\n");
    EXPECT_EQ(readFile(driveD() / "B.BAK"), "beta\r\n");
}

}  // namespace
}  // namespace shell::test
