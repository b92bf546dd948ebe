// kavren on diskette images end to end: images made by mkfs.fat (with a
// volume label and a subdirectory) and filled by mcopy with ARCs made by
// Debian's arc, converted through drive A: by the real programs, then read
// back by mtools and checked by fsck.fat. Each kavren here begins a run of
// its own from a host shell, as a user's does, so it works on private copies
// of its images.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "conversion_run.h"
#include "dos/fat/fat_peers.h"
#include "dos/fat/volume_helpers.h"
#include "support/held_start.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

const std::string kPrompt = "Form = c:\\XXXX\\XXX or A: or d:\\xxx - ";

class ImageConversion : public ConversionRun {
protected:
    void SetUp() override {
        if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
        SKIP_WITHOUT_FAT_PEERS();
        ConversionRun::SetUp();
        fs::create_directories(staging());
    }

    fs::path staging() const { return temp_.path() / "staging"; }
    fs::path disks() const { return temp_.path() / "disks"; }

    // An image of the kind with the label, holding ARCs made by arc at the
    // given DOS paths ("ARCS/ONE.ARC") and a text file of the user's.
    fs::path makeDisk(const std::string& name, const std::string& kind,
                      const std::map<std::string, Members>& archives, const std::string& arcCommand = "a") {
        fs::create_directories(disks());
        const fs::path image = disks() / name;
        fat_test::makeImage(image, fat_test::imageKind(kind), "BBS DISK");
        writeFile(staging() / "notes.txt", "the user's own notes\r\n");
        fat_test::mcopyIn(image, staging() / "notes.txt", "NOTES.TXT");
        std::set<std::string> directories;
        for (const auto& [path, members] : archives) {
            const std::size_t slash = path.rfind('/');
            const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
            if (!directory.empty() && directories.insert(directory).second) fat_test::mmd(image, directory);
            const std::string base = path.substr(slash + 1, path.size() - slash - 5);
            const fs::path arc = makeArc(staging() / path.substr(0, slash + 1), base, members, arcCommand);
            fat_test::mcopyIn(image, arc, path);
        }
        return image;
    }

    // kavren begun from the user's directory with these arguments, the
    // typed lines as its input.
    testing_support::ProcessResult ownRun(const std::vector<std::string>& arguments, const std::string& typed = "") {
        std::vector<std::string> argv{testing_support::program("kavren").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testing_support::ProcessOptions options;
        options.input = typed;
        options.unsetEnv = {"KAVREN_DOS_STATE"};
        options.workingDirectory = user();
        return testing_support::run(argv, options);
    }
    std::vector<std::string> driveA(const fs::path& image) const {
        return {"--drive", "A:=" + image.string(), "--drive", "U:=" + user().string()};
    }
    // kavren begun on a terminal from the user's directory, told to convert
    // A:, the image; nothing (and a failure) when it shows no prompt.
    std::unique_ptr<testing_support::PtyProcess> convertingOnATerminal(const fs::path& image) {
        testing_support::ProcessOptions options;
        options.unsetEnv = {"KAVREN_DOS_STATE"};
        options.workingDirectory = user();
        std::vector<std::string> argv{testing_support::program("kavren").string()};
        for (const std::string& word : driveA(image)) argv.push_back(word);
        auto kavren = std::make_unique<testing_support::PtyProcess>(argv, options);
        if (!kavren->waitFor(kPrompt)) {
            ADD_FAILURE() << "no prompt: " << kavren->output();
            return nullptr;
        }
        kavren->type("A:\r");
        return kavren;
    }

    // The members of a DWC inside an image, read out by mcopy and extracted
    // by kavren-dwc on the host.
    Members dwcInImage(const fs::path& image, const std::string& path) {
        const fs::path out = staging() / "out.dwc";
        writeFile(out, fat_test::mcopyOut(image, path));
        return dwcMembers(out);
    }

    void expectClean(const fs::path& image) {
        const fat_test::FsckVerdict verdict = fat_test::fsck(image);
        EXPECT_TRUE(verdict.clean) << image << ": " << verdict.report;
    }
    // Nothing of a run beside the images: no private copy left.
    void expectNoCopies() { EXPECT_TRUE(testing_support::hiddenFiles(disks()).empty()); }
};

const Members kText{{"README.TXT", text(5000, 1)}, {"PROG.DOC", text(12000, 2)}};
const Members kMixed{{"DATA.BIN", noise(3000, 3)}, {"LIST.TXT", text(800, 4)}};

TEST_F(ImageConversion, ConvertsTheArchivesInsideImagesOfEveryKind) {
    struct Case {
        std::string kind;
        std::string target;  // as typed
        std::string directory;  // in mtools' terms
    };
    const std::vector<Case> cases = {
        {"fat12-360k", "A:", ""}, {"fat12-1440k", "a:", ""}, {"fat12-1440k", "A:\\ARCS", "ARCS/"}, {"fat16-16m", "A:", ""}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind + " " + test.target);
        const fs::path image = makeDisk("disk.img", test.kind, {{test.directory + "ONE.ARC", kText}, {test.directory + "TWO.ARC", kMixed}});
        const std::string before = readFile(image);
        const testing_support::ProcessResult result = ownRun(driveA(image), test.target + "\n");
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("Processing complete for `" + test.target + "' Subdirectory or Diskette!"), std::string::npos)
            << result.out;
        expectClean(image);
        EXPECT_EQ(dwcInImage(image, test.directory + "ONE.DWC"), kText);
        EXPECT_EQ(dwcInImage(image, test.directory + "TWO.DWC"), kMixed);
        // The ARCs, the user's file, the label and the boot sector are as they were.
        const std::string after = readFile(image);
        EXPECT_EQ(after.substr(0, 512), before.substr(0, 512));
        EXPECT_EQ(fat_test::mcopyOut(image, "NOTES.TXT"), "the user's own notes\r\n");
        std::set<std::string> expected{"NOTES.TXT", test.directory + "ONE.ARC", test.directory + "TWO.ARC",
                                       test.directory + "ONE.DWC", test.directory + "TWO.DWC"};
        if (!test.directory.empty()) expected.insert(test.directory);
        EXPECT_EQ(fat_test::mdirPaths(image), expected);
        expectNoCopies();
        expectCleanEnd();
        fs::remove(image);
    }
}

// An image keeps 8.3 names: a DWC is made under its DOS name, never in the
// spelling of a long name mtools gave its ARC.
TEST_F(ImageConversion, NewArchivesOnAnImageKeepTheirEightDotThreeNames) {
    const fs::path image = makeDisk("names.img", "fat12-1440k", {{"My Stuff.arc", kText}, {"games.arc", kMixed}});
    const testing_support::ProcessResult result = ownRun(driveA(image), "A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("COPYING MYSTUF~1.DWC to Original Subdirectory"), std::string::npos) << result.out;
    expectClean(image);
    EXPECT_EQ(fat_test::mdirPaths(image),
              (std::set<std::string>{"NOTES.TXT", "My Stuff.arc", "games.arc", "MYSTUF~1.DWC", "GAMES.DWC"}));
    EXPECT_EQ(dwcInImage(image, "MYSTUF~1.DWC"), kText);
    EXPECT_EQ(dwcInImage(image, "GAMES.DWC"), kMixed);
    expectNoCopies();
}

// The second archive's DWC finds the diskette full: that archive alone is
// not converted, and the image holds the first one's DWC and stays clean.
TEST_F(ImageConversion, ADwcThatDoesNotFitIsNotConvertedAndTheImageStaysClean) {
    const Members big{{"BIG.BIN", noise(120000, 9)}};
    const fs::path image = makeDisk("full.img", "fat12-360k", {{"A1.ARC", kText}, {"B2.ARC", big}}, "as");
    // Fill the diskette until the big DWC cannot fit, but the small one can.
    const std::uint64_t free = fat_test::mdirFreeBytes(image);
    writeFile(staging() / "filler.bin", noise(free - 60000, 10));
    fat_test::mcopyIn(image, staging() / "filler.bin", "FILLER.BIN");
    const testing_support::ProcessResult result = ownRun(driveA(image), "A:\n");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    const std::vector<std::string> lines = dosLines(result.out);
    EXPECT_TRUE(inOrder(lines, {"COPYING A1.DWC to Original Subdirectory", "COPYING B2.DWC to Original Subdirectory",
                                "*** B2 NOT converted - COPYING failed", "*** 1 archive(s) NOT converted: B2"}))
        << result.out;
    EXPECT_NE(result.err.find("Insufficient disk space"), std::string::npos) << result.err;  // the interpreter's complaint
    expectClean(image);
    EXPECT_EQ(dwcInImage(image, "A1.DWC"), kText);
    EXPECT_EQ(fat_test::mdirPaths(image), (std::set<std::string>{"A1.ARC", "A1.DWC", "B2.ARC", "FILLER.BIN", "NOTES.TXT"}));
    expectNoCopies();
}

TEST_F(ImageConversion, AFileThatIsNoFatImageIsRefusedWithAClearMessage) {
    fs::create_directories(disks());
    writeFile(disks() / "notes.img", std::string(4000, 'n'));
    testing_support::ProcessResult typed = ownRun(driveA(disks() / "notes.img"), "A:\n");
    EXPECT_EQ(typed.status, 2);
    EXPECT_NE(typed.err.find("kavren: cannot map drive A: to " + (disks() / "notes.img").string() +
                             ": no FAT12 or FAT16 image"),
              std::string::npos)
        << typed.err;
    // Given to a batch, it names nothing to convert: a usage error.
    testing_support::ProcessResult batch = ownRun({(disks() / "notes.img").string()});
    EXPECT_EQ(batch.status, 2) << batch.out << batch.err;
    EXPECT_TRUE(batch.err.starts_with("kavren: " + (disks() / "notes.img").string() +
                                      ": neither a directory nor a diskette image: no FAT12 or FAT16 image"))
        << batch.err;
    EXPECT_EQ(readFile(disks() / "notes.img"), std::string(4000, 'n'));
}

TEST_F(ImageConversion, TheBatchFormConvertsAFolderOfImagesEachAsItsOwnDriveA) {
    const std::vector<std::pair<std::string, std::map<std::string, Members>>> disks = {
        {"disk1.img", {{"ONE.ARC", kText}}},
        {"disk2.img", {{"TWO.ARC", kMixed}, {"THREE.ARC", kText}}},
        {"disk3.img", {}},
    };
    std::vector<std::string> arguments{"-j", "2"};
    for (const auto& [name, archives] : disks) {
        makeDisk(name, "fat12-1440k", archives);
        arguments.push_back((this->disks() / name).string());
    }
    arguments.push_back("-v");
    const testing_support::ProcessResult result = ownRun(arguments);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::vector<std::string> lines = dosLines(result.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3 archive(s) converted, 0 NOT converted, 0 skipped, in 3 directories"), lines.end())
        << result.out;
    for (const auto& [name, archives] : disks) {
        SCOPED_TRACE(name);
        const fs::path image = this->disks() / name;
        EXPECT_NE(result.out.find("Diskette image " + image.string() + " as A:\n"), std::string::npos) << result.out;
        expectClean(image);
        for (const auto& [path, members] : archives) {
            EXPECT_EQ(dwcInImage(image, path.substr(0, path.size() - 4) + ".DWC"), members);
            // Each archive by the image and its name inside it.
            const std::string line = image.string() + "::" + path + " -> " + path.substr(0, path.size() - 4) + ".DWC: " +
                                     std::to_string(members.size()) + " member(s), ";
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& shown) { return shown.starts_with(line); }))
                << line << " in\n" << result.out;
        }
    }
    expectNoCopies();
}

// Ctrl-C while the second archive's DWC waits (the first one's DWC is in
// the private copy by then), or a kill of the whole run: the image is byte
// for byte as it was, and no copy is left beside it.
// A DIR inside an image drive of the batch is converted where it lies, by its
// DOS path, and named so; the dry run reads it the same way.
TEST_F(ImageConversion, ADirectoryOfAnImageDriveIsConvertedWhereItLies) {
    const fs::path image = makeDisk("disk.img", "fat12-1440k", {{"ARCS/ONE.ARC", kText}});
    std::vector<std::string> arguments = driveA(image);
    arguments.push_back("A:\\ARCS");
    arguments.insert(arguments.begin(), "-n");
    const testing_support::ProcessResult dry = ownRun(arguments);
    EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
    EXPECT_EQ(dosLines(dry.out).front(), "A:\\ARCS\\ONE.ARC -> ONE.DWC: would be converted") << dry.out;

    arguments.erase(arguments.begin());
    const testing_support::ProcessResult result = ownRun(arguments);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(dosLines(result.out).front().starts_with("A:\\ARCS\\ONE.ARC -> ONE.DWC: 2 member(s), ")) << result.out;
    EXPECT_EQ(dwcInImage(image, "ARCS/ONE.DWC"), kText);
    expectClean(image);
    expectNoCopies();
}

// Ctrl-C or a signal that stops the run leaves the image as it was, and the
// run says so: no DWC it reported copied is in it.
TEST_F(ImageConversion, CtrlCOrAKillLeavesTheImageAsItWasAndSaysSo) {
    struct Case {
        std::string name;
        std::string keys;  // typed at the terminal, or empty
        int signal;        // sent to the run's process group, or 0
    };
    for (const Case& test : {Case{"Ctrl-C", "\x03", 0}, Case{"SIGTERM", "", SIGTERM}, Case{"SIGHUP", "", SIGHUP}}) {
        SCOPED_TRACE(test.name);
        const fs::path image = makeDisk("disk.img", "fat12-1440k", {{"ONE.ARC", kText}, {"TWO.ARC", kMixed}});
        const std::string before = readFile(image);
        // DWC.EXE: its third call (the second archive's packing) says so and waits.
        const fs::path dwc = driveC() / "DOS" / "DWC.EXE";
        fs::create_directories(dwc.parent_path());
        fs::remove(dwc);
        fs::remove(temp_.path() / "calls");
        const fs::path gate = temp_.path() / "gate";
        fs::remove(gate);
        ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
        writeFile(dwc, "#!/bin/sh\nPATH=/usr/bin:/bin\necho x >> '" + (temp_.path() / "calls").string() +
                           "'\nif [ $(wc -l < '" + (temp_.path() / "calls").string() +
                           "') -eq 3 ]; then echo WAITING IN DWC; read line < '" + gate.string() + "'; fi\nexec '" +
                           testing_support::program("kavren-dwc").string() + "' \"$@\"\n");
        fs::permissions(dwc, fs::perms::owner_all);
        auto started = convertingOnATerminal(image);
        ASSERT_TRUE(started);
        testing_support::PtyProcess& kavren = *started;
        ASSERT_TRUE(kavren.waitFor("WAITING IN DWC")) << kavren.output();
        if (!test.keys.empty()) kavren.type(test.keys);
        if (test.signal != 0) {
            ASSERT_EQ(kill(-kavren.pid(), test.signal), 0);
        }
        EXPECT_EQ(kavren.wait(), test.signal == 0 ? 130 : 128 + test.signal) << kavren.output();
        EXPECT_EQ(readFile(image), before);
        // ONE.DWC was copied into the image's copy and reported so: the run says it is not there.
        EXPECT_NE(kavren.output().find("COPYING ONE.DWC to Original Subdirectory"), std::string::npos) << kavren.output();
        EXPECT_NE(kavren.output().find("kavren: the image " + image.string() +
                                       " was left as it was: none of this run's DWCs are in it"),
                  std::string::npos)
            << kavren.output();
        expectNoCopies();
        fs::remove(image);
        fs::remove(gate);
        fs::remove_all(workDirectory());  // a killed run leaves it, as any killed run does
    }
}

// A run killed by SIGKILL while it works on an image leaves its private copy
// beside the image (no handler runs); the next run of that image removes it
// before it makes its own, and converts.
TEST_F(ImageConversion, TheCopyOfARunKilledOutrightIsRemovedByTheNextRunOfTheImage) {
    const fs::path image = makeDisk("disk.img", "fat12-1440k", {{"ONE.ARC", kText}});
    const fs::path dwc = driveC() / "DOS" / "DWC.EXE";
    const fs::path realDwc = fs::read_symlink(dwc);
    const fs::path gate = temp_.path() / "gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    fs::remove(dwc);
    writeFile(dwc, "#!/bin/sh\necho WAITING IN DWC\nread line < '" + gate.string() + "'\n");
    fs::permissions(dwc, fs::perms::owner_all);
    auto started = convertingOnATerminal(image);
    ASSERT_TRUE(started);
    ASSERT_TRUE(started->waitFor("WAITING IN DWC")) << started->output();
    ASSERT_EQ(kill(-started->pid(), SIGKILL), 0);
    started->wait();
    ASSERT_EQ(testing_support::hiddenFiles(disks()).size(), 1u) << "the killed run's copy";
    fs::remove(dwc);
    fs::create_symlink(realDwc, dwc);
    fs::remove_all(workDirectory());  // not what this test is about

    const testing_support::ProcessResult next = ownRun(driveA(image), "A:\n");
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    expectNoCopies();
    EXPECT_EQ(dwcInImage(image, "ONE.DWC"), kText);
    expectClean(image);
}

// mcopy writes into the image while kavren converts it (mtools takes no lock
// on an image file): the run does not put its copy over that change. Both
// are kept, the image as mcopy left it and the converted copy beside it under
// a visible name that replaces nothing, and the run says so (status 1).
TEST_F(ImageConversion, AnImageChangedDuringTheRunIsKeptAndTheConvertedCopyLiesBesideIt) {
    const fs::path image = makeDisk("disk.img", "fat12-1440k", {{"ONE.ARC", kText}});
    writeFile(disks() / "disk-converted.img", "a file of the user's");
    const fs::path dwc = driveC() / "DOS" / "DWC.EXE";
    const fs::path realDwc = fs::read_symlink(dwc);
    const fs::path gate = temp_.path() / "gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    fs::remove(dwc);
    writeFile(dwc, "#!/bin/sh\nPATH=/usr/bin:/bin\nif [ ! -e '" + (temp_.path() / "once").string() + "' ]; then touch '" +
                       (temp_.path() / "once").string() + "'; echo WAITING IN DWC; read line < '" + gate.string() +
                       "'; fi\nexec '" + realDwc.string() + "' \"$@\"\n");
    fs::permissions(dwc, fs::perms::owner_all);
    auto started = convertingOnATerminal(image);
    ASSERT_TRUE(started);
    ASSERT_TRUE(started->waitFor("WAITING IN DWC")) << started->output();
    writeFile(staging() / "new.txt", "written by mcopy meanwhile\r\n");
    fat_test::mcopyIn(image, staging() / "new.txt", "NEW.TXT");
    writeFile(gate, "go\n");
    EXPECT_EQ(started->wait(), 1) << started->output();
    EXPECT_NE(started->output().find("was changed by another program during the run"), std::string::npos) << started->output();

    const fs::path converted = disks() / "disk-converted-2.img";
    EXPECT_EQ(readFile(disks() / "disk-converted.img"), "a file of the user's");
    EXPECT_EQ(fat_test::mdirPaths(image), (std::set<std::string>{"ONE.ARC", "NOTES.TXT", "NEW.TXT"}));
    ASSERT_TRUE(fs::exists(converted)) << started->output();
    EXPECT_EQ(fat_test::mdirPaths(converted), (std::set<std::string>{"ONE.ARC", "NOTES.TXT", "ONE.DWC"}));
    EXPECT_EQ(dwcInImage(converted, "ONE.DWC"), kText);
    expectClean(converted);
    EXPECT_TRUE(testing_support::hiddenFiles(disks()).empty());
}

// A chain of clusters lost before the run (data an old diskette keeps, which
// CHKDSK would save as a file) is no leftover of the run's: the kept image
// still holds it, whatever the run tidied.
TEST_F(ImageConversion, ChainsLostBeforeTheRunStayInTheKeptImage) {
    const fs::path image = makeDisk("disk.img", "fat12-1440k", {{"ONE.ARC", kText}});
    std::uint32_t last = 0;
    {
        auto opened = fat_test::openImage(image, false);
        last = opened.volume->geometry().lastCluster();
    }
    // Three clusters at the end of the disk, far from anything the run writes.
    fat_test::setFatEntry(image, last - 2, last - 1);
    fat_test::setFatEntry(image, last - 1, last);
    fat_test::setFatEntry(image, last, 0xFFF);
    ASSERT_FALSE(fat_test::fsck(image).clean) << "fsck.fat sees the lost chain";

    const testing_support::ProcessResult result = ownRun(driveA(image), "A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(dwcInImage(image, "ONE.DWC"), kText);
    auto opened = fat_test::openImage(image, false);
    auto lost = opened.volume->lostClusters();
    ASSERT_EQ(lost.error, dos::DosError::none);
    EXPECT_EQ(std::count(lost.value.begin(), lost.value.end(), true), 3) << "the old chain is still there";
    EXPECT_TRUE(lost.value[last - 2] && lost.value[last - 1] && lost.value[last]);
    expectNoCopies();
}

// The interpreter copying the new DWC into the image is killed (SIGKILL) in
// the middle of the file, once it has taken clusters for it. The run goes on
// and ends by itself, so it keeps its copy of the image: the clusters the
// killed copy took are freed first, and fsck.fat finds the image clean, with
// the user's files as they were.
TEST_F(ImageConversion, ACopyKilledMidFileLeavesNoLostClustersInTheKeptImage) {
    const fs::path image = makeDisk("disk.img", "fat12-1440k", {{"BIG.ARC", {{"NOISE.DAT", noise(300000, 21)}}}}, "as");
    const std::string arcBefore = fat_test::mcopyOut(image, "BIG.ARC");
    testing_support::HeldStart held;
    // C:\COMMAND.COM: held before the copy's command line, the real interpreter for every line.
    const fs::path comspec = driveC() / "COMMAND.COM";
    fs::remove(comspec);
    writeFile(comspec, "#!/bin/sh\ncase \"$1\" in\n\"/C COPY \"*) " + held.holdCommands() + "\n;;\nesac\nexec '" +
                           testing_support::program("kavren-command").string() + "' \"$@\"\n");
    fs::permissions(comspec, fs::perms::owner_all, fs::perm_options::add);

    auto started = convertingOnATerminal(image);
    ASSERT_TRUE(started);
    testing_support::PtyProcess& kavren = *started;
    // The run's private copy of the image, read as it is at each stop of the
    // copying interpreter: once its free space shrank, the DWC has clusters
    // in the FAT and no entry that reaches them yet.
    std::optional<std::uint64_t> freeAtStart;
    auto clustersTaken = [&] {
        const std::vector<fs::path> copies = testing_support::hiddenFiles(disks());
        if (copies.size() != 1) return false;
        auto opened = fat_test::openBytes(fat_test::fileBytes(copies.front()), false);
        if (!opened.volume) return false;
        const std::uint64_t free = opened.volume->freeBytes();
        if (!freeAtStart) freeAtStart = free;
        return free < *freeAtStart;
    };
    const testing_support::HeldStart::Outcome outcome = held.signalWhen(SIGKILL, clustersTaken);
    if (outcome == testing_support::HeldStart::Outcome::cannotTrace) GTEST_SKIP() << "ptrace is not allowed here";
    ASSERT_EQ(outcome, testing_support::HeldStart::Outcome::signalled) << kavren.output();

    ASSERT_TRUE(kavren.waitFor("*** 1 archive(s) NOT converted: BIG")) << kavren.output();
    EXPECT_NE(kavren.output().find("*** BIG NOT converted - COPYING failed"), std::string::npos) << kavren.output();
    EXPECT_EQ(kavren.wait(), 1) << kavren.output();
    expectClean(image);
    expectNoCopies();
    EXPECT_EQ(fat_test::mcopyOut(image, "BIG.ARC"), arcBefore);
    EXPECT_EQ(fat_test::mcopyOut(image, "NOTES.TXT"), "the user's own notes\r\n");
    EXPECT_EQ(fat_test::mdirPaths(image), (std::set<std::string>{"BIG.ARC", "NOTES.TXT"}));
}

}  // namespace
}  // namespace conversion_test
