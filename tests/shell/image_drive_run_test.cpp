// kavren-command with a diskette image as drive A: (made by mkfs.fat with a
// label, filled by mcopy): the commands a user types, each in a process of
// its own that opens the image and lets it go again, and the image checked
// by fsck.fat and read back by mtools afterwards.

#include "dos/fat/fat_peers.h"
#include "shell/shell_run.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

class ImageDriveRun : public ShellRun {
protected:
    fs::path image() { return scratch() / "disk.img"; }

    std::vector<dos::DriveMapping> drives() override {
        if (!fat_test::missingPeers().empty()) return ShellRun::drives();
        fs::create_directories(scratch());
        fat_test::makeImage(image(), fat_test::imageKind("fat12-360k"), "OLD DISK");
        fat_test::mmd(image(), "ARCS");
        writeFile(scratch() / "a.txt", "alpha\r\n");
        fat_test::mcopyIn(image(), scratch() / "a.txt", "ARCS/A.TXT");
        return {{'A', image()}, {'D', driveD()}};
    }
    void SetUp() override {
        SKIP_WITHOUT_FAT_PEERS();
        ShellRun::SetUp();
    }
    void expectClean() {
        const fat_test::FsckVerdict verdict = fat_test::fsck(image());
        EXPECT_TRUE(verdict.clean) << verdict.report;
    }
};

TEST_F(ImageDriveRun, DirListsTheImageUnderItsLabel) {
    const ProcessResult result = command("DIR A:\\ARCS");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" Volume in drive A is OLD DISK\r\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" Directory of  A:\\ARCS\r\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("A        TXT        7"), std::string::npos) << result.out;
    const std::string freeLine = std::to_string(fat_test::mdirFreeBytes(image())) + " bytes free";
    EXPECT_NE(result.out.find(freeLine), std::string::npos) << result.out;
}

// One command per line, each its own process; then what the FAT tools see.
TEST_F(ImageDriveRun, CommandsChangeTheImageAsOnAnyDrive) {
    writeFile(driveD() / "NEW.DWC", std::string(5000, 'n'));
    struct Step {
        std::string line;
        int status;
        std::string output;  // part of the output
    };
    const std::vector<Step> steps = {
        {"COPY D:\\NEW.DWC A:\\ARCS", 0, "1 File(s) copied"},
        {"TYPE A:\\ARCS\\A.TXT", 0, "alpha\r\n"},
        {"MD A:\\EMPTY", 0, ""},
        {"RD A:\\EMPTY", 0, ""},
        {"MD A:\\ARCS\\OLD", 0, ""},
        {"COPY A:\\ARCS\\A.TXT A:\\ARCS\\OLD\\B.TXT", 0, "1 File(s) copied"},
        {"DEL A:\\ARCS\\A.TXT", 0, ""},
        {"RD A:\\ARCS\\OLD", 1, "Invalid path, not directory,"},
        {"A:", 0, ""},
        {"CD \\ARCS", 0, ""},
        {"CD", 0, "A:\\ARCS\r\n"},
        {"C:", 0, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        const ProcessResult result = command(step.line);
        EXPECT_EQ(result.status, step.status) << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(step.output), std::string::npos) << result.out << result.err;
    }
    session().reload();
    expectClean();
    EXPECT_EQ(fat_test::mcopyOut(image(), "ARCS/NEW.DWC"), std::string(5000, 'n'));
    EXPECT_EQ(fat_test::mcopyOut(image(), "ARCS/OLD/B.TXT"), "alpha\r\n");
    EXPECT_EQ(fat_test::mdirPaths(image()),
              (std::set<std::string>{"ARCS/", "ARCS/NEW.DWC", "ARCS/OLD/", "ARCS/OLD/B.TXT"}));
}

TEST_F(ImageDriveRun, ACopyThatDoesNotFitSaysInsufficientDiskSpaceAndLeavesTheImageClean) {
    const std::uint64_t free = fat_test::mdirFreeBytes(image());
    writeFile(driveD() / "BIG.DWC", fat_test::patternBytes(free + 1024, 5));
    const ProcessResult result = command("COPY D:\\BIG.DWC A:\\");
    EXPECT_NE(result.status, 0);
    EXPECT_NE((result.out + result.err).find("Insufficient disk space"), std::string::npos) << result.out << result.err;
    expectClean();
    EXPECT_EQ(fat_test::mdirFreeBytes(image()), free);
    EXPECT_EQ(fat_test::mdirPaths(image()), (std::set<std::string>{"ARCS/", "ARCS/A.TXT"}));
}

// Redirection into and out of a file in the image: the streams go through
// host buffers, so internal commands and programs alike can use them.
TEST_F(ImageDriveRun, RedirectionReachesFilesInTheImage) {
    writeFile(driveD() / "X.TXT", "from d\r\n");
    ProcessResult result = command("TYPE D:\\X.TXT >A:\\LIST.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    result = command("TYPE A:\\ARCS\\A.TXT >>A:\\LIST.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fat_test::mcopyOut(image(), "LIST.TXT"), "from d\r\nalpha\r\n");
    writeScript(driveC() / "CAT.EXE", "exec /bin/cat");
    result = command("C:\\CAT <A:\\LIST.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "from d\r\nalpha\r\n");
    expectClean();
}

// The archivers work with their current directory inside the image: each
// started by the interpreter, each opening the image through the layer.
TEST_F(ImageDriveRun, TheArchiversWorkInsideTheImage) {
    fs::copy_file(fs::path(KAVREN_FIXTURES_DIR) / "arc" / "crunched.arc", driveD() / "CRUNCHED.ARC");
    const ProcessResult result = interactive(
        "A:\r\nMD \\WORK\r\nCD \\WORK\r\nPKUNPAK D:\\CRUNCHED\r\nDWC -M= NEW *.*\r\nDWC -T NEW\r\nC:\r\nEXIT\r\n");
    EXPECT_NE(result.out.find("No errors detected in 2 members"), std::string::npos) << result.out << result.err;
    expectClean();
    EXPECT_EQ(fat_test::mdirPaths(image()), (std::set<std::string>{"ARCS/", "ARCS/A.TXT", "WORK/", "WORK/NEW.DWC"}));
    // What the packer wrote into the image reads back with the peers' bytes.
    writeFile(scratch() / "new.dwc", fat_test::mcopyOut(image(), "WORK/NEW.DWC"));
    testing_support::ProcessOptions hostShell;
    hostShell.unsetEnv = {"KAVREN_DOS_STATE"};
    const ProcessResult listed = testing_support::run({testing_support::program("kavren-dwc").string(), "t",
                                                       (scratch() / "new.dwc").string()}, hostShell);
    EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
}

}  // namespace
}  // namespace shell::test
