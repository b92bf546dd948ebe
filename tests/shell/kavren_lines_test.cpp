// The exact command lines kavren sends through "COMMAND /C", each run through
// the built kavren-command from this process, which holds the run's Session
// and checks the effects after reload(), as kavren does.

#include <cstdlib>

#include "shell/shell_run.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Splits at CR LF pairs only, so a lone line feed stays inside its line and can be noticed. An
// ending CR LF adds no empty last line, while an unfinished last line is kept: "a\r\nb" gives a
// and b, "a\r\n" gives just a.
std::vector<std::string> splitDosLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The tests start in C:\WORK, which is where a bare name such as TEMP.$$$ must land until a test
// moves elsewhere.
class KavrenLinesTest : public ShellRun {
protected:
    void SetUp() override {
        ShellRun::SetUp();
        fs::create_directories(driveC() / "WORK");
        goTo("C:\\WORK");
    }
};

TEST_F(KavrenLinesTest, CdIntoTheScratchFileWritesWhereTheDirectoryIsCurrent) {
    // The old content is longer than the nine bytes that CD writes, so a redirection that failed
    // to truncate the file would leave a visible tail.
    writeFile(driveC() / "WORK" / "TEMP.$$$", "an older and longer scratch file\r\nsecond line\r\n");
    ProcessResult result = command("CD >TEMP.$$$");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(driveC() / "WORK" / "TEMP.$$$"), "C:\\WORK\r\n");

    fs::create_directories(driveD() / "X");
    // With D: current, the same bare name must now resolve to D:\X, and the copy in C:\WORK must
    // keep its earlier content.
    goTo("D:\\X");
    EXPECT_EQ(command("CD >TEMP.$$$").status, 0);
    EXPECT_EQ(readFile(driveD() / "X" / "TEMP.$$$"), "D:\\X\r\n");
    EXPECT_EQ(readFile(driveC() / "WORK" / "TEMP.$$$"), "C:\\WORK\r\n");
}

TEST_F(KavrenLinesTest, DirIntoTheScratchFileWritesTheListingThere) {
    writeFileAt(driveD() / "PATH" / "FOO.ARC", "arc", utc(1991, 5, 6, 7, 8));
    ProcessResult result = command("DIR d:\\path\\*.* >TEMP.$$$");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    std::string listing = readFile(driveC() / "WORK" / "TEMP.$$$");
    EXPECT_TRUE(isDosText(listing));
    std::vector<std::string> lines = splitDosLines(listing);
    // A fatal check, because the indexes below would run past the end of a shorter listing.
    ASSERT_EQ(lines.size(), 8u) << listing;
    EXPECT_EQ(lines[2], " Directory of  D:\\PATH");
    // Names fill fixed columns, eight for the name, a blank and three for the extension, which
    // makes the twelve characters compared here.
    EXPECT_EQ(lines[4].substr(0, 12), ".           ");
    EXPECT_EQ(lines[5].substr(0, 12), "..          ");
    EXPECT_EQ(lines[6], "FOO      ARC        3   5-06-91   7:08a");
    // The count includes the . and .. entries as well as FOO.ARC. Only the first 18 characters are
    // compared; the rest of the line is left open.
    EXPECT_EQ(lines[7].substr(0, 18), "        3 File(s) ");
}

TEST_F(KavrenLinesTest, MdMakesTheWorkDirectoryOrReportsItExists) {
    ProcessResult made = command("MD C:\\ABCD1234");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::is_directory(driveC() / "ABCD1234"));
    // The identical line now meets an existing directory: that is an error with status 1, and the
    // directory is left in place.
    ProcessResult again = command("MD C:\\ABCD1234");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Unable to create directory\r\n");
    EXPECT_TRUE(fs::is_directory(driveC() / "ABCD1234"));
}

TEST_F(KavrenLinesTest, DriveChangeHoldsForTheParent) {
    // Starting on D: makes the following C: a real change, after which C: must still remember
    // C:\WORK.
    goTo("D:\\");
    EXPECT_EQ(command("C:").status, 0);
    EXPECT_EQ(session().currentDrive(), 'C');
    EXPECT_EQ(session().currentDirectory('C'), "C:\\WORK");
    EXPECT_EQ(command("Z:").status, 0);
    EXPECT_EQ(session().currentDrive(), 'Z');
    // A letter without a drive and a character that is no letter are refused alike, and the drive
    // chosen before, Z:, stays current.
    for (const char* unmapped : {"Q:", "1:"}) {
        SCOPED_TRACE(unmapped);
        ProcessResult invalid = command(unmapped);
        EXPECT_EQ(invalid.status, 1);
        EXPECT_EQ(invalid.err, "Invalid drive specification\r\n");
        EXPECT_EQ(session().currentDrive(), 'Z');
    }
}

// CD with a drive sets the directory of that drive without switching to it, so D: remains current
// while C: moves to its root.
TEST_F(KavrenLinesTest, CdToTheRootChangesThatDriveOnly) {
    goTo("D:\\");
    ProcessResult result = command("CD C:\\");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(session().currentDirectory('C'), "C:\\");
    EXPECT_EQ(session().currentDrive(), 'D');
}

TEST_F(KavrenLinesTest, RdRefusesADirectoryThatIsNotEmpty) {
    writeFile(driveC() / "ABCD1234" / "LEFT.OVR", "x");
    ProcessResult refused = command("RD C:\\ABCD1234");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Invalid path, not directory,\r\nor directory not empty\r\n");
    EXPECT_TRUE(fs::exists(driveC() / "ABCD1234" / "LEFT.OVR"));

    // Only the file is taken away, so the success of the same RD line shows that the content was
    // the reason for the refusal.
    fs::remove(driveC() / "ABCD1234" / "LEFT.OVR");
    EXPECT_EQ(command("RD C:\\ABCD1234").status, 0);
    EXPECT_FALSE(fs::exists(driveC() / "ABCD1234"));
}

TEST_F(KavrenLinesTest, CopyPutsEveryDwcArchiveIntoTheArchiveDirectory) {
    writeFile(driveC() / "WORK" / "FOO.DWC", "foo archive");
    writeFile(driveC() / "WORK" / "BAR.DWC", "bar archive");
    writeFile(driveC() / "WORK" / "FOO.ARC", "not this one");
    fs::create_directories(driveA() / "ARCS");
    ProcessResult result = command("COPY *.dwc A:\\ARCS\\");
    EXPECT_EQ(result.status, 0) << result.err;
    // The names are listed in sorted order, BAR before FOO, although FOO.DWC was written first.
    // The lower-case pattern matches the upper-case names.
    EXPECT_EQ(result.out, "BAR.DWC\r\nFOO.DWC\r\n        2 File(s) copied\r\n");
    EXPECT_EQ(readFile(driveA() / "ARCS" / "FOO.DWC"), "foo archive");
    EXPECT_EQ(readFile(driveA() / "ARCS" / "BAR.DWC"), "bar archive");
    EXPECT_FALSE(fs::exists(driveA() / "ARCS" / "FOO.ARC"));
}

// The archivers are found through PATH=C:\DOS; stand-ins there record the
// arguments and working directory they were started with.
TEST_F(KavrenLinesTest, ArchiversGetTheirTailSplitAtBlanksOnly) {
    ASSERT_STREQ(std::getenv("PATH"), "C:\\DOS");
    for (const char* name : {"PKUNPAK", "DWC"}) {
        fs::path program = driveC() / "DOS" / (std::string(name) + ".EXE");
        fs::remove(program);
        // The first redirection overwrites the record and pwd appends to it, so each run leaves
        // only its own arguments, one per line, followed by its directory.
        writeScript(program, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (scratch() / name).string() +
                                 "'\npwd >> '" + (scratch() / name).string() + "'\n");
    }
    std::string workDirectory = fs::canonical(driveC() / "WORK").string() + "\n";

    EXPECT_EQ(command("PKunpak A:\\ARCS\\FOO").status, 0);
    EXPECT_EQ(readFile(scratch() / "PKUNPAK"), "A:\\ARCS\\FOO\n" + workDirectory);
    EXPECT_EQ(command("DWC -M= FOO *.*").status, 0);
    // The equals sign does not split an argument, and *.* arrives unexpanded: matching names is
    // left to the program.
    EXPECT_EQ(readFile(scratch() / "DWC"), "-M=\nFOO\n*.*\n" + workDirectory);
    EXPECT_EQ(command("DWC -T FOO").status, 0);
    EXPECT_EQ(readFile(scratch() / "DWC"), "-T\nFOO\n" + workDirectory);
}

}  // namespace
}  // namespace shell::test
