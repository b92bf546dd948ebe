// Whole conversions: the real kavren, interpreter and archivers on real ARC
// archives made by Debian's arc, in a temporary DOS home.

#include <gtest/gtest.h>

#include <map>

#include "archive/arc/support/manifest.h"
#include "conversion_run.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Runs kavren on targets that the tests fill themselves and checks the exit status, the dialogue,
// the DWC files and what is left behind. The usual path is to make ARCs from a Members map, type
// the target as the input line, and hand the same map to expectConverted, which unpacks the DWC
// and compares bytes and times. Status 0 covers targets with nothing to convert, 1 means that an
// archive or the listing failed, and 2 that the run stopped before listing. The member contents
// come from fixed seeds, so they are the same in each run.
const Members kTextMembers{{"README.TXT", text(20000, 1)}, {"NOTES.DOC", text(3000, 2)}, {"EMPTY", ""}};
const Members kSquashMembers{{"BOOK.TXT", text(50000, 3)}, {"ONE.BIN", "x"}};
// Noise hardly compresses and long runs compress very well, so the two members pull the packing in
// opposite directions.
const Members kStoredMembers{{"NOISE.DAT", noise(5000, 4)}, {"RUNS.DAT", std::string(4000, 'A') + std::string(300, '\x90')}};
const Members kLowerMembers{{"LOWER.TXT", text(700, 5)}};

TEST_F(ConversionRun, EveryArcOfTheTargetBecomesADwcOfTheSameBaseName) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    fs::path target = diskette() / "ARCS";
    makeArc(target, "FIRST", kTextMembers);
    makeArc(target, "SECOND", kSquashMembers, "aq");
    makeArc(target, "THIRD", kStoredMembers, "as");
    fs::rename(makeArc(target, "FOURTH", kLowerMembers), target / "fourth.arc");
    writeFile(target / "OTHER.TXT", "not an archive");
    writeFile(target / "SUBDIR" / "INNER.ARC", "not looked at");
    std::map<fs::path, std::string> arcsBefore;
    for (const auto& entry : fs::directory_iterator(target))
        if (entry.is_regular_file()) arcsBefore[entry.path()] = readFile(entry.path());

    testing_support::ProcessResult result = kavren("A:\\ARCS\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;

    expectConverted(target / "FIRST.DWC", kTextMembers);
    expectConverted(target / "SECOND.DWC", kSquashMembers);
    expectConverted(target / "THIRD.DWC", kStoredMembers);
    expectConverted(target / "fourth.dwc", kLowerMembers);  // named as its ARC is spelt
    EXPECT_FALSE(fs::exists(target / "FOURTH.DWC"));
    EXPECT_FALSE(fs::exists(target / "SUBDIR" / "INNER.DWC"));
    for (const auto& [path, bytes] : arcsBefore) EXPECT_EQ(readFile(path), bytes) << path << " was changed";
    expectCleanEnd();
    EXPECT_EQ(session().currentDrive(), 'U');
    EXPECT_EQ(session().currentDirectory('U'), "U:\\");
    EXPECT_EQ(session().currentDirectory('C'), "C:\\");

    std::vector<std::string> lines = dosLines(result.out);
    EXPECT_TRUE(inOrder(lines, {"", "Making Temporary SUBDIRECTORY C:\\ABCD1234", "Making Temporary FILE listing - File name TEMP.$$$",
                                " Directory of  A:\\ARCS", "FIRST", "", "UNarcing FIRST", "", "COMPRESSING FIRST", "",
                                "CHECKING FILE INTEGRATY", "", "COPYING FIRST.DWC to Original Subdirectory", "FOURTH",
                                "SECOND", "THIRD", "", "Processing complete for `A:\\ARCS' Subdirectory or Diskette!"}))
        << result.out;
    EXPECT_EQ(lines.back(), "Processing complete for `A:\\ARCS' Subdirectory or Diskette!");
}

TEST_F(ConversionRun, StartedOnCInADirectoryTheRunReturnsThere) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "ONLY", kTextMembers);
    fs::create_directories(driveC() / "WORK");
    // Each DOS drive has a current directory of its own, so setting that of C: and making C:
    // current are two steps. C: also holds the work directory, which is why the directory is
    // checked after the run as well as the drive.
    ASSERT_EQ(session().changeDirectory("C:\\WORK"), dos::DosError::none);
    ASSERT_EQ(session().setCurrentDrive('C'), dos::DosError::none);

    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectConverted(diskette() / "ONLY.DWC", kTextMembers);
    expectCleanEnd();
    EXPECT_EQ(session().currentDrive(), 'C');
    EXPECT_EQ(session().currentDirectory('C'), "C:\\WORK");
}

// Started from a host shell in the user's directory, which DOS sees as a Z:
// path (with short aliases for host names that are no 8.3 names).
class ConversionFromHostDirectory : public ConversionRun {
protected:
    // The host directory changes before the base SetUp, so that everything set up there already
    // starts from user(). That directory must exist first, because current_path() throws on a
    // missing one.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::create_directories(user());
        fs::current_path(user());
        ConversionRun::SetUp();
    }
    // The reverse order of SetUp. The current directory belongs to the whole process, so without
    // the last step later tests would start in this test's directory.
    void TearDown() override {
        ConversionRun::TearDown();
        fs::current_path(previous_);
    }
    // Maps A: only. No drive letter covers the start directory, which is therefore seen as a path
    // on Z:.
    std::vector<dos::DriveMapping> drives() override { return {{'A', diskette()}}; }
    fs::path previous_;
};

TEST_F(ConversionFromHostDirectory, TheRunReturnsToTheStartDirectoryOnZ) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "ONLY", kTextMembers);
    ASSERT_EQ(session().currentDrive(), 'Z');
    // Read from the session before the run, since the path depends on where the temporary home
    // lies and cannot be written as a constant.
    std::string start = session().currentDirectory('Z');

    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectConverted(diskette() / "ONLY.DWC", kTextMembers);
    expectCleanEnd();
    EXPECT_EQ(session().currentDrive(), 'Z');
    EXPECT_EQ(session().currentDirectory('Z'), start);
}

TEST_F(ConversionRun, TargetWithoutArchivesConvertsNothing) {
    writeFile(diskette() / "PLAIN.TXT", "x");
    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("UNarcing"), std::string::npos);
    EXPECT_EQ(dosLines(result.out).back(), "Processing complete for `A:' Subdirectory or Diskette!");
    expectCleanEnd();
}

// A listing without entries still counts as a listing: the status is 0, unlike that of a target
// that cannot be listed.
TEST_F(ConversionRun, AnEmptyDisketteIsListedAndConvertsNothing) {
    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(dosLines(result.out).back(), "Processing complete for `A:' Subdirectory or Diskette!");
    expectCleanEnd();
}

// A target the interpreter cannot list is no success: nothing of what it
// wrote is used, and the last line says so.
TEST_F(ConversionRun, ATargetThatCannotBeListedConvertsNothingAndEndsWithStatus1) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    // Eight levels of eight-character names: a path of 72 characters, longer
    // than DOS keeps; twelve levels: a list command longer than a command line.
    std::string deep = "A:", deeper = "A:";
    fs::path deepHost = diskette(), deeperHost = diskette();
    for (int level = 0; level < 12; ++level) {
        const std::string name = "LEVEL" + std::to_string(100 + level);
        if (level < 8) {
            deep += "\\" + name;
            deepHost /= name;
        }
        deeper += "\\" + name;
        deeperHost /= name;
    }
    fs::create_directories(deeperHost);
    makeArc(deepHost, "DEEP", kTextMembers);
    makeArc(deeperHost, "DEEPER", kTextMembers);
    makeArc(diskette(), "ROOT", kTextMembers);
    const struct {
        const char* name;
        std::string target;
    } cases[] = {
        {"missing directory", "A:\\NOSUCH"},
        {"missing drive", "Q:\\ARCS"},
        {"a digit for a drive, which the prompt takes", "1:"},
        {"path longer than DOS keeps", deep},
        {"missing directory below the archives", "A:\\ROOT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ProcessResult result = kavren(c.target + "\n");
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_EQ(result.out.find("UNarcing"), std::string::npos) << result.out;
        std::vector<std::string> lines = dosLines(result.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "Processing complete for `" + c.target + "' Subdirectory or Diskette!") << result.out;
        EXPECT_EQ(lines.back(), "*** " + c.target + " could not be listed - nothing converted");
        expectCleanEnd();
        EXPECT_EQ(session().currentDrive(), 'U');
    }
    EXPECT_FALSE(fs::exists(diskette() / "ROOT.DWC"));
    EXPECT_FALSE(fs::exists(deepHost / "DEEP.DWC"));

    // A target of more than 106 characters makes a list command longer than
    // the 124 a command line holds: the command runner refuses it, and the
    // run ends with the failure report, before anything is listed.
    testing_support::ProcessResult tooLong = kavren(deeper + "\n");
    EXPECT_EQ(tooLong.status, 2) << tooLong.out << tooLong.err;
    const std::vector<std::string> lines = dosLines(tooLong.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Illegal function call in module KAVREN   at address ")) << tooLong.out;
    EXPECT_EQ(tooLong.out.find(" Directory of"), std::string::npos) << tooLong.out;
    EXPECT_FALSE(fs::exists(deeperHost / "DEEPER.DWC"));
}

// A full disk in the start directory cuts the listing short: the archives it
// shows are not converted, and the run says that nothing was.
TEST_F(ConversionRun, AListingCutShortByAFullDiskConvertsNothing) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    // ALPHA.ARC comes first in the listing, in the part that was written;
    // entries enough for a listing of some 12 KB, over a limit of 8 blocks.
    makeArc(diskette(), "ALPHA", kTextMembers);
    for (int i = 0; i < 300; ++i) writeFile(diskette() / ("F" + std::to_string(1000 + i) + ".TXT"), "x");
    RunOptions limited;
    // A block is 512 bytes in a POSIX sh and 1024 in bash's own mode, so the limit is 4 or 8 KB,
    // below the size of the listing either way.
    limited.shellSetup = "ulimit -f 8";
    testing_support::ProcessResult result = kavren("A:\n", limited);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.out.find("UNarcing"), std::string::npos) << result.out;
    EXPECT_EQ(dosLines(result.out).back(), "*** A: could not be listed - nothing converted") << result.out;
    // The name is padded to eight characters and followed by a blank, which makes four blanks
    // after ALPHA. Finding the line shows that the archive was listed and still left alone.
    EXPECT_NE(result.out.find("ALPHA    ARC"), std::string::npos) << "the echo shows what was listed";
    EXPECT_FALSE(fs::exists(diskette() / "ALPHA.DWC"));
    expectCleanEnd();
}

TEST_F(ConversionRun, DamagedArchiveIsReportedAndNothingOfItReachesTheTarget) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "GOOD", kTextMembers);
    fs::path broken = makeArc(diskette(), "BROKEN", kSquashMembers);
    std::string bytes = readFile(broken);
    // XOR with a nonzero value always changes the byte. BOOK.TXT comes first and makes up nearly
    // the whole archive, so the middle lies in its packed data and not in a header.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(broken, bytes);
    writeFile(diskette() / "BROKEN.DWC", "the user's earlier archive");

    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(readFile(diskette() / "BROKEN.DWC"), "the user's earlier archive");
    EXPECT_EQ(readFile(broken), bytes);
    expectConverted(diskette() / "GOOD.DWC", kTextMembers);
    std::vector<std::string> lines = dosLines(result.out);
    // BROKEN sorts before GOOD, so this also shows that the run goes on after a failed archive.
    // The failures are summed up after the completion line.
    EXPECT_TRUE(inOrder(lines, {"BROKEN", "", "UNarcing BROKEN", "", "*** BROKEN NOT converted - UNarcing failed", "GOOD",
                                "", "Processing complete for `A:' Subdirectory or Diskette!",
                                "*** 1 archive(s) NOT converted: BROKEN"}))
        << result.out;
    expectCleanEnd();
}

// What the unpacker found wrong comes in one indented line under the
// failure line: an archive encrypted with a password (nothing in it says so),
// one cut short, one with a member of a method nobody knows.
TEST_F(ConversionRun, AFailedUnpackSaysWhyTheArchiveCouldNotBeRead) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "GOOD", kTextMembers);
    const std::pair<const char*, const char*> fixtures[] = {{"SECRET", "secret.arc"}, {"CUT", "truncated.arc"}, {"STRANGE", "unknown-method.arc"}};
    for (const auto& [base, fixture] : fixtures) fs::copy_file(arc_test::arcFixturesDir() + fixture, diskette() / (std::string(base) + ".ARC"));

    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    expectConverted(diskette() / "GOOD.DWC", kTextMembers);
    const std::vector<std::string> lines = dosLines(result.out);
    const auto lineAfter = [&](const std::string& line) {
        const auto at = std::find(lines.begin(), lines.end(), line);
        return at == lines.end() || at + 1 == lines.end() ? std::string("(nothing)") : *(at + 1);
    };
    EXPECT_EQ(lineAfter("*** SECRET NOT converted - UNarcing failed"), "    SECRET.ARC: damaged, or encrypted with a password") << result.out;
    EXPECT_EQ(lineAfter("*** CUT NOT converted - UNarcing failed"), "    CUT.ARC: truncated") << result.out;
    EXPECT_EQ(lineAfter("*** STRANGE NOT converted - UNarcing failed"), "    STRANGE.ARC: unsupported method") << result.out;
    for (const char* base : {"SECRET", "CUT", "STRANGE"}) EXPECT_FALSE(fs::exists(diskette() / (std::string(base) + ".DWC"))) << base;
    expectCleanEnd();
}

// The work directory in the DOS home's own drive C: is kavren's alone: what
// a dead run left there is removed, with a line, before anything is listed.
TEST_F(ConversionRun, ALeftoverWorkDirectoryInTheHomesOwnDriveCIsEmptiedFirst) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "ONLY", kTextMembers);
    writeFile(workDirectory() / "LEFT.TXT", "from an earlier run");

    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(inOrder(dosLines(result.out), {"Making Temporary SUBDIRECTORY C:\\ABCD1234",
                                               "Removed 1 file(s) of an earlier run that ended early, in C:\\ABCD1234",
                                               "Making Temporary FILE listing - File name TEMP.$$$"}))
        << result.out;
    expectConverted(diskette() / "ONLY.DWC", kTextMembers);
    expectCleanEnd();
}

TEST_F(ConversionRun, StartDirectoryNotWritableEndsWithFileNotFound) {
    // Reading and entering stay allowed, so the run can start in the directory but cannot create a
    // file there.
    fs::permissions(user(), fs::perms::owner_read | fs::perms::owner_exec);
    testing_support::ProcessResult result = kavren("A:\n");
    // Restored before the checks, so that the directory is writable again for the cleanup whatever
    // they find.
    fs::permissions(user(), fs::perms::owner_all);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find("\r\nFile not found in module KAVREN   at address "), std::string::npos) << result.out;
    // The run ends before it asks for a target, so the typed "A:" plays no part.
    EXPECT_EQ(result.out.find("What SUBDIRECTORY"), std::string::npos);
    EXPECT_EQ(result.out.find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace conversion_test
