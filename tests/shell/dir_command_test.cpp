// DIR through the built kavren-command: the exact listing of a fixture drive
// with fixed modification times, and the error cases.

#include <regex>

#include "shell/shell_run.h"
#include "shell/case_name.h"

namespace shell::test {
namespace {

using testing_support::writeFile;

// Every line gets a CR LF, the last one included, and an empty string yields a blank line: {"",
// "x"} becomes "\r\nx\r\n".
std::string dosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Drive D: holds a subdirectory, a file without extension, a long host name
// (shown under its alias), a dot-file (hidden) and an ordinary file.
class DirCommandTest : public ShellRun {
protected:
    void SetUp() override {
        ShellRun::SetUp();
        writeFileAt(driveD() / "FOO.DWC", std::string(12345, 'f'), utc(1987, 3, 17, 9, 5));
        writeFileAt(driveD() / "README", std::string(1024, 'r'), utc(1990, 10, 1, 12, 30));
        writeFileAt(driveD() / "longfilename.txt", "hello", utc(2003, 12, 31, 23, 59));
        // DIR must leave this file out of both the lines and the count, which is why the root
        // listing counts 4 entries and not 5.
        writeFileAt(driveD() / ".hidden", "secret", utc(2010, 1, 1, 0, 0));
        writeFileAt(driveD() / "SUB" / "A.TXT", "abc", utc(2020, 1, 2, 3, 4));
        // The same clock digits as A.TXT twelve hours later, so the two lines differ in "3:04a"
        // and "3:04p".
        writeFileAt(driveD() / "SUB" / "A.BAK", "", utc(2020, 1, 2, 15, 4));
        writeFileAt(driveD() / "SUB" / "AB.TXT", "ab", utc(2021, 11, 30, 0, 0));
        // Directory times are set last, because creating an entry updates the time of the
        // directory that holds it. They reappear in the "." and ".." lines of SUB's listing.
        setModified(driveD() / "SUB", utc(1987, 3, 17, 12, 0));
        setModified(driveD(), utc(2001, 2, 3, 4, 5));
    }

    // The listing with its trailer's free-space figure checked for shape only
    // (the disk's free space moves) and then left out.
    void expectListing(const ProcessResult& result, const std::vector<std::string>& lines, int count) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::string expected = dosLines(lines);
        // This must be an ASSERT: substr below throws when its start lies past the end of a
        // shorter output.
        ASSERT_GE(result.out.size(), expected.size()) << result.out;
        EXPECT_EQ(result.out.substr(0, expected.size()), expected);
        std::string trailer = result.out.substr(expected.size());
        // Nine characters of digits or blanks are accepted for the free space. Eight blanks stand
        // before the count whatever its width, which suits the single-digit counts passed here.
        std::regex shape("^ {8}" + std::to_string(count) + " File\\(s\\) [ 0-9]{9} bytes free\r\n$");
        EXPECT_TRUE(std::regex_match(trailer, shape)) << trailer;
    }

    // Entries are expected in name order, not in the order SetUp writes them. Tests pick lines by
    // index, 0 to 3 being the heading, so inserting a line here means adjusting those indexes.
    const std::vector<std::string> rootLines = {
        "",
        " Volume in drive D has no label",
        " Directory of  D:\\",
        "",
        "FOO      DWC    12345   3-17-87   9:05a",
        "LONG~0IK TXT        5  12-31-03  11:59p",
        "README           1024  10-01-90  12:30p",
        "SUB          <DIR>      3-17-87  12:00p",
    };
    // Indexes 4 and 5 are the dot entries, 6 to 8 the files. "." carries SUB's own time and ".."
    // that of the root of D:. Midnight prints as 12:00a.
    const std::vector<std::string> subLines = {
        "",
        " Volume in drive D has no label",
        " Directory of  D:\\SUB",
        "",
        ".            <DIR>      3-17-87  12:00p",
        "..           <DIR>      2-03-01   4:05a",
        "A        BAK        0   1-02-20   3:04p",
        "A        TXT        3   1-02-20   3:04a",
        "AB       TXT        2  11-30-21  12:00a",
    };
};

TEST_F(DirCommandTest, ListsTheRootOfADrive) {
    expectListing(command("DIR D:\\"), rootLines, 4);
    expectListing(command("dir d:"), rootLines, 4);
}

TEST_F(DirCommandTest, ListsASubdirectoryWithDotEntriesFirst) {
    expectListing(command("DIR D:\\SUB"), subLines, 5);
    // From here SUB is current, so a bare DIR and "DIR ." must give the same listing, with the
    // full path in the heading rather than the dot.
    goTo("D:\\SUB");
    expectListing(command("DIR"), subLines, 5);
    expectListing(command("DIR ."), subLines, 5);
}

TEST_F(DirCommandTest, PatternsSelectWithinTheirDirectory) {
    std::vector<std::string> header(subLines.begin(), subLines.begin() + 4);
    // Builds the expected listing from SUB's heading and the chosen entries, so each pattern below
    // states just its matches. The dot entries drop out once a pattern excludes them.
    auto with = [&](std::vector<std::string> entries) {
        std::vector<std::string> lines = header;
        lines.insert(lines.end(), entries.begin(), entries.end());
        return lines;
    };
    expectListing(command("DIR D:\\SUB\\*.TXT"), with({subLines[7], subLines[8]}), 2);
    expectListing(command("DIR D:\\SUB\\A"), with({subLines[6], subLines[7]}), 2);  // no extension means any
    goTo("D:\\SUB");
    expectListing(command("DIR a.txt"), with({subLines[7]}), 1);
    // The heading names the resolved directory, D:\, although the command was given from SUB with
    // "..", so the heading lines come from rootLines.
    expectListing(command("DIR ..\\LONG~0IK.TXT"), {rootLines[0], rootLines[1], rootLines[2], rootLines[3], rootLines[5]}, 1);
}

TEST_F(DirCommandTest, WideFormPutsFiveNamesOnALine) {
    // Six files are one more than a line holds, so the sixth must wrap. Names are separated by
    // tabs, with none after the last on a line.
    for (int i = 0; i < 6; ++i) writeFile(driveA() / ("F" + std::to_string(i) + ".X"), "");
    ProcessResult result = command("DIR A:/W");
    std::string expected = dosLines({"", " Volume in drive A has no label", " Directory of  A:\\", "",
                                     "F0       X  \tF1       X  \tF2       X  \tF3       X  \tF4       X  ",
                                     "F5       X  "});
    EXPECT_EQ(result.out.substr(0, expected.size()), expected);
    EXPECT_NE(result.out.find("        6 File(s) "), std::string::npos) << result.out;
}

struct DirErrorCase {
    const char* line;
    const char* out;
    const char* err;
};

void PrintTo(const DirErrorCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class DirErrorTest : public DirCommandTest, public ::testing::WithParamInterface<DirErrorCase> {};

TEST_P(DirErrorTest, ReportsOnStandardErrorWithoutATrailer) {
    ProcessResult result = command(GetParam().line);
    // The output is compared whole, so a "File(s)" trailer after the error would fail the test.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
}

// The output shows how far DIR got. A bad drive prints nothing, a bad directory leaves the volume
// line, and a pattern without matches leaves the full heading. In "D:\NOSUCH" the last part counts
// as a pattern, so the heading says D:\. An empty drive is reported as "File not found" too, not
// as zero files.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirErrorTest,
    ::testing::Values(
        DirErrorCase{"DIR D:\\NOSUCH", "\r\n Volume in drive D has no label\r\n Directory of  D:\\\r\n\r\n", "File not found\r\n"},
        DirErrorCase{"DIR D:\\SUB\\*.ZIP", "\r\n Volume in drive D has no label\r\n Directory of  D:\\SUB\r\n\r\n",
                     "File not found\r\n"},
        DirErrorCase{"DIR D:\\NUL", "\r\n Volume in drive D has no label\r\n Directory of  D:\\\r\n\r\n", "File not found\r\n"},
        DirErrorCase{"DIR A:", "\r\n Volume in drive A has no label\r\n Directory of  A:\\\r\n\r\n", "File not found\r\n"},
        DirErrorCase{"DIR D:\\NOSUCH\\X", "\r\n Volume in drive D has no label\r\n", "Invalid directory\r\n"},
        DirErrorCase{"DIR Q:", "", "Invalid drive specification\r\n"},
        DirErrorCase{"DIR q:\\X\\*.*", "", "Invalid drive specification\r\n"},
        // Any character before a colon names a drive, as in DOS; a digit never a mapped one.
        DirErrorCase{"DIR 1:", "", "Invalid drive specification\r\n"},
        DirErrorCase{"DIR 1:\\X\\*.*", "", "Invalid drive specification\r\n"}));

}  // namespace
}  // namespace shell::test
