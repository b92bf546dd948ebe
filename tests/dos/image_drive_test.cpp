// A diskette image as a drive: the Session's calls over images made and
// checked by Debian's FAT tools (mkfs.fat, mcopy, mdir, fsck.fat).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "dos/fat/fat_peers.h"
#include "dos/fat/volume_helpers.h"
#include "dos/dos_test_support.h"
#include "dos/disk_image.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using dos::DosError;
using dos::OpenMode;
using dos::Session;

// Reads the file afresh at each call, so two snapshots taken before and after a change can be
// compared byte for byte.
std::string imageBytes(const fs::path& image) { return dos::test::readFile(image); }

// Starts at the file's present position, so a caller that has already read 10 bytes gets the rest,
// not the whole. A failed read ends the loop as the end of the file does, and what was read so far
// is returned: the error then shows only as a mismatch in the caller's comparison.
std::string readAll(dos::File& file) {
    std::string bytes;
    std::uint8_t buffer[1000];  // not a cluster size: reads cross clusters
    while (true) {
        auto count = file.read(buffer);
        if (!count || count.value == 0) return bytes;
        bytes.append(reinterpret_cast<const char*>(buffer), count.value);
    }
}

// Keeps the order of the search, which the callers compare too. A failed search gives an empty
// list, the same as one that matched nothing, so only a comparison with a non-empty list also
// proves that the search worked.
std::vector<std::string> dosNames(const dos::Result<std::vector<dos::DirectoryEntry>>& found) {
    std::vector<std::string> names;
    if (found)
        for (const dos::DirectoryEntry& entry : found.value) names.push_back(entry.dosName);
    return names;
}

// A test's own DOS home, an image of the given kind as drive A: (with a
// label, a subdirectory and two files put there by mtools), and a host folder
// as drive D:, where the run starts.
class ImageDrive : public dos::test::DosFixture {
protected:
    // A GoogleTest skip raised in SetUp keeps the test body from running; raised in makeDisk it
    // would only leave that helper, and the test would go on without a disk.
    void SetUp() override { SKIP_WITHOUT_FAT_PEERS(); }

    fs::path image() const { return root() / "disk.img"; }
    fs::path d() const { return root() / "d"; }

    // Call this before session(), which maps the image made here. The host copies of the two files
    // stay in root(), outside the folder of drive D:, so they do not turn up there. A loop may
    // call it once per round, after removing the last image.
    void makeDisk(const std::string& kind = "fat12-1440k") {
        fat_test::makeImage(image(), fat_test::imageKind(kind), "MYDISK");
        fat_test::mmd(image(), "SUB");
        dos::test::writeFile(root() / "readme.txt", readme_);
        dos::test::writeFile(root() / "note.txt", note_);
        fat_test::mcopyIn(image(), root() / "readme.txt", "README.TXT");
        fat_test::mcopyIn(image(), root() / "note.txt", "SUB/NOTE.TXT");
    }

    // Builds the Session on the first call and hands out the same one until endSession().
    // `changes` therefore counts only on the call that builds it; a later call with another value
    // gets the existing Session. If the constructor throws, session_ stays empty and the next call
    // tries again.
    Session& session(dos::ImageChanges changes = dos::ImageChanges::inPlace) {
        if (!session_) {
            fs::create_directories(d());
            // The working directory must be set before the Session is built, since the run is to
            // start in the folder of drive D:.
            fs::current_path(d());
            session_ = std::make_unique<Session>(std::vector<dos::DriveMapping>{{'A', image()}, {'D', d()}}, changes);
        }
        return *session_;
    }
    // Destroys the Session, so a reference taken from session() must not be used afterwards. Tests
    // call it before they check the finished image or remove it.
    void endSession() { session_.reset(); }

    // What the FAT tools see once the run has let go of the image.
    void expectCleanImage() {
        const fat_test::FsckVerdict verdict = fat_test::fsck(image());
        EXPECT_TRUE(verdict.clean) << verdict.report;
    }

    // 3000 bytes fill five sectors of 512 (2560 bytes) and 440 bytes of a sixth, so reads have to
    // cross sectors and stop inside the last one.
    const std::string readme_ = fat_test::patternBytes(3000, 1);
    const std::string note_ = "a note\r\n";

private:
    std::unique_ptr<Session> session_;
};

TEST_F(ImageDrive, ShowsWhatTheImageHoldsOnEveryKindOfImage) {
    for (const std::string kind : {"fat12-360k", "fat12-1440k", "fat16-16m"}) {
        SCOPED_TRACE(kind);
        makeDisk(kind);
        Session& dos = session();
        EXPECT_EQ(dosNames(dos.find("A:\\*.*", true)), (std::vector<std::string>{"README.TXT", "SUB"}));
        EXPECT_EQ(dosNames(dos.find("A:\\SUB\\*.*", true)), (std::vector<std::string>{".", "..", "NOTE.TXT"}));
        const std::vector<fat_test::MdirEntry> listed = fat_test::mdirList(image(), "");
        auto attributes = dos::test::attributesOf(dos, "a:\\readme.txt");
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes.value.size, readme_.size());
        EXPECT_FALSE(attributes.value.isDirectory);
        auto file = dos.open("A:\\SUB\\NOTE.TXT", OpenMode::read);
        ASSERT_TRUE(file);
        EXPECT_EQ(readAll(file.value), note_);
        auto free = dos.freeSpace('A');
        ASSERT_TRUE(free);
        EXPECT_EQ(free.value, fat_test::mdirFreeBytes(image()));
        EXPECT_EQ(dos.changeDirectory("A:\\SUB"), DosError::none);
        EXPECT_EQ(dos.currentDirectory('A'), "A:\\SUB");
        endSession();
        fs::remove(image());
    }
}

// The first read leaves the position at 10. readAt then fetches bytes 1500 to 2199, and the
// sequential read must go on at 10 and give 2990 bytes; had readAt moved the position to 2200,
// only 800 would come back.
TEST_F(ImageDrive, ReadsAtAnyOffsetWithoutMovingThePosition) {
    makeDisk();
    auto file = session().open("A:\\README.TXT", OpenMode::read);
    ASSERT_TRUE(file);
    std::uint8_t head[10];
    ASSERT_TRUE(file.value.read(head));
    std::uint8_t middle[700];
    auto count = file.value.readAt(1500, middle);
    ASSERT_TRUE(count);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(middle), count.value), readme_.substr(1500, 700));
    EXPECT_EQ(readAll(file.value), readme_.substr(10));
}

// Each case changes the image through the layer; the FAT tools then find it
// clean, with exactly the files the case says, and the boot sector untouched.
struct ChangeCase {
    std::string name;
    std::function<void(Session&)> change;
    // The whole expected contents, not just the changed files: a file missing from this map makes
    // the comparison with mdir's listing fail. Paths use '/', while the calls in `change` use DOS
    // backslashes.
    std::map<std::string, std::string> files;  // mdir paths of the files afterwards, and their bytes
};

// Write mode replaces the old contents, so README.TXT shrinks from 3000 bytes to 5 with "short";
// append mode adds to them. The file is closed explicitly so that an error from closing is checked
// as well. A failed ASSERT leaves only this helper, and the caller carries on.
void writeThrough(Session& dos, const std::string& path, const std::string& bytes, OpenMode mode = OpenMode::write) {
    auto file = dos.open(path, mode);
    ASSERT_TRUE(file) << path << ": " << dos::describe(file.error);
    ASSERT_EQ(file.value.write(bytes), DosError::none);
    ASSERT_EQ(file.value.close(), DosError::none);
}

void stageThrough(Session& dos, const std::string& path, const std::string& bytes) {
    auto staged = dos.stageFile(path);
    ASSERT_TRUE(staged) << path << ": " << dos::describe(staged.error);
    ASSERT_EQ(staged.value->file().write(bytes), DosError::none);
    // Until it is placed, the temporary is an entry nobody lists.
    auto hidden = dos.find("A:\\*.*", true, true);
    for (const std::string& name : dosNames(hidden)) EXPECT_EQ(name.find("~KV"), std::string::npos) << name;
    EXPECT_EQ(dos.countTemporaryFiles("A:\\").value, 1u);
    staged.value->commit({.modified = 1'000'000'000, .durable = true, .mayReplace = true});
    EXPECT_EQ(dos.countTemporaryFiles("A:\\").value, 0u);
}

TEST_F(ImageDrive, ChangesLeaveAnImageTheFatToolsFindClean) {
    // 40000 bytes need 79 sectors of 512, against six for README.TXT, so replacing that file with
    // this needs a much longer chain.
    const std::string big = fat_test::patternBytes(40000, 7);
    const std::vector<ChangeCase> cases = {
        {"a new file", [&](Session& dos) { writeThrough(dos, "A:\\NEW.BIN", big); },
         {{"README.TXT", readme_}, {"SUB/NOTE.TXT", note_}, {"NEW.BIN", big}}},
        {"an existing file overwritten", [&](Session& dos) { writeThrough(dos, "A:\\README.TXT", "short"); },
         {{"README.TXT", "short"}, {"SUB/NOTE.TXT", note_}}},
        {"an append", [&](Session& dos) { writeThrough(dos, "A:\\SUB\\NOTE.TXT", "more\r\n", OpenMode::append); },
         {{"README.TXT", readme_}, {"SUB/NOTE.TXT", note_ + "more\r\n"}}},
        {"a staged file over an old one", [&](Session& dos) { stageThrough(dos, "A:\\README.TXT", big); },
         {{"README.TXT", big}, {"SUB/NOTE.TXT", note_}}},
        {"a staged new file", [&](Session& dos) { stageThrough(dos, "A:\\FRESH.DWC", "x"); },
         {{"README.TXT", readme_}, {"SUB/NOTE.TXT", note_}, {"FRESH.DWC", "x"}}},
        {"a staged file given up", [&](Session& dos) {
             // The staged file is destroyed uncommitted when this lambda returns, before the
             // session ends. Its 40000 bytes must leave neither an entry nor lost clusters behind.
             auto staged = dos.stageFile("A:\\GONE.TXT");
             ASSERT_TRUE(staged);
             ASSERT_EQ(staged.value->file().write(big), DosError::none);
         },
         {{"README.TXT", readme_}, {"SUB/NOTE.TXT", note_}}},
        {"delete, rename and directories", [&](Session& dos) {
             // The order matters: NOTE.TXT has to go before SUB can be removed, and the rename
             // needs NEWDIR to exist. The rename moves the file between directories, which fills
             // NEWDIR, so that the last two calls meet an existing directory and one that is not
             // empty.
             EXPECT_EQ(dos.deleteFile("A:\\SUB\\NOTE.TXT"), DosError::none);
             EXPECT_EQ(dos.removeDirectory("A:\\SUB"), DosError::none);
             EXPECT_EQ(dos.makeDirectory("A:\\NEWDIR"), DosError::none);
             EXPECT_EQ(dos.renameFile("A:\\README.TXT", "A:\\NEWDIR\\READ.ME"), DosError::none);
             EXPECT_EQ(dos.makeDirectory("A:\\NEWDIR"), DosError::accessDenied);
             EXPECT_EQ(dos.removeDirectory("A:\\NEWDIR"), DosError::accessDenied);  // not empty
         },
         {{"NEWDIR/READ.ME", readme_}}},
    };
    for (const ChangeCase& test : cases) {
        SCOPED_TRACE(test.name);
        makeDisk();
        // Taken before the session opens, to be compared once it has ended; the first 512 bytes
        // are the boot sector.
        const std::string bootSector = imageBytes(image()).substr(0, 512);
        test.change(session());
        endSession();
        expectCleanImage();
        EXPECT_EQ(imageBytes(image()).substr(0, 512), bootSector);
        std::set<std::string> expected;
        for (const auto& [path, bytes] : test.files) {
            expected.insert(path);
            // mdirPaths lists a directory with a final slash, so "NEWDIR/READ.ME" also adds
            // "NEWDIR/". Only the first level is derived, and an empty directory cannot be
            // expressed: a case that leaves one or nests deeper needs more than this line.
            if (path.find('/') != std::string::npos) expected.insert(path.substr(0, path.find('/')) + "/");
            EXPECT_EQ(fat_test::mcopyOut(image(), path), bytes) << path;
        }
        // Comparing the whole set also catches what should not be there, such as a temporary left
        // over or an old name that survived a rename.
        EXPECT_EQ(fat_test::mdirPaths(image()), expected);
        fs::remove(image());
    }
}

TEST_F(ImageDrive, AFullImageSaysSoAndStaysClean) {
    makeDisk("fat12-360k");
    Session& dos = session();
    // Measured before staging, because the temporary takes space of its own. It sizes the write,
    // 4096 bytes more than fits, and is the figure that must come back at the end.
    const std::uint64_t free = dos.freeSpace('A').value;
    auto staged = dos.stageFile("A:\\HUGE.DWC");
    ASSERT_TRUE(staged);
    const DosError error = staged.value->file().write(fat_test::patternBytes(free + 4096, 3));
    EXPECT_EQ(error, DosError::writeFault);
    EXPECT_TRUE(staged.value->file().diskFull());
    // A staged file whose write failed must not be placed under its final name, even when the
    // caller ignores the write error and commits.
    EXPECT_THROW(staged.value->commit({}), std::system_error);
    // Dropping the staged file gives up its temporary; only then can the free space be back at its
    // first value.
    staged.value.reset();
    EXPECT_EQ(dos.freeSpace('A').value, free);
    EXPECT_EQ(dosNames(dos.find("A:\\*.*", true)), (std::vector<std::string>{"README.TXT", "SUB"}));
    endSession();
    expectCleanImage();
}

// Nothing inside an image is a host folder; the image file itself lies in one.
TEST_F(ImageDrive, AnImageHasNoHostFolderButLiesInOne) {
    makeDisk();
    Session& dos = session();
    EXPECT_EQ(dos.hostFolderText("A:\\"), "");
    EXPECT_EQ(dos.hostFolderText("A:\\SUB"), "");
    // root() lies above the folder mapped as D:, so the test does not assume which DOS path it
    // gets; it converts the host path to a DOS path and back again.
    EXPECT_EQ(dos.hostFolderText(dos.locateHostPath(root().string()).value.dosPath), root().string());
    EXPECT_EQ(dos.locateHostPath(image().string()).value.directory, dos.locateHostPath(root().string()).value.dosPath);
}

// The zeros make 368640 bytes, which is 720 sectors of 512 or exactly 360 KB, so a file with the
// size of a diskette is still refused for its contents. The empty file has no boot sector to read
// at all.
TEST_F(ImageDrive, AFileThatIsNoFatImageIsRefusedWithItsReason) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    for (const Case& test : {Case{"text", std::string(2000, 'x')}, Case{"empty", ""},
                             Case{"zeros", std::string(368640, '\0')}}) {
        SCOPED_TRACE(test.name);
        dos::test::writeFile(image(), test.bytes);
        try {
            session();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The message has to name both the drive and the host file, so that the user can tell
            // which mapping failed.
            EXPECT_NE(std::string(error.what()).find("cannot map drive A: to " + image().string()), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(ImageDrive, ADosDevicesLinkToAnImageIsAnImageDrive) {
    makeDisk();
    { Session first; }  // makes the home
    // The link can be made only once the first Session has created the home. The second Session is
    // given no mappings, so drive A: can come only from this link.
    fs::create_symlink(image(), homeDirectory() / "dosdevices" / "a:");
    // With the variable unset, the next Session begins as a run of its own and looks at the home
    // again.
    dos::test::ScopedVariable freshRun("KAVREN_DOS_STATE", std::nullopt);
    Session dos;
    EXPECT_EQ(dosNames(dos.find("A:\\*.*", true)), (std::vector<std::string>{"README.TXT", "SUB"}));
}

// Stored names DOS cannot reach again are hidden; lower-case ones show in
// upper case, as on a host drive.
TEST_F(ImageDrive, NamesOfAHostileImageAreShownOnlyWhenReachable) {
    makeDisk();
    std::string bytes = imageBytes(image());
    // A FAT directory entry stores the name as 8 and 3 characters padded with blanks and without
    // the dot, so README.TXT is "README", two blanks and "TXT". Both replacements are also 11
    // bytes long, which keeps everything after them in its place.
    const std::size_t slot = bytes.find("README  TXT");
    ASSERT_NE(slot, std::string::npos);
    const std::size_t note = bytes.find("NOTE    TXT");
    ASSERT_NE(note, std::string::npos);
    bytes.replace(slot, 11, "READ ME TXT");  // a blank inside: no DOS name
    bytes.replace(note, 11, "note    txt");
    dos::test::writeFile(image(), bytes);
    Session& dos = session();
    EXPECT_EQ(dosNames(dos.find("A:\\*.*", true)), (std::vector<std::string>{"SUB"}));
    EXPECT_EQ(dosNames(dos.find("A:\\SUB\\*.*", false)), (std::vector<std::string>{"NOTE.TXT"}));
    auto file = dos.open("A:\\SUB\\NOTE.TXT", OpenMode::read);
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.value), note_);
}

// A run that keeps its changes at its end works on a copy beside the image.
TEST_F(ImageDrive, APrivateCopyReplacesTheImageOnlyWhenKept) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        makeDisk();
        const std::string before = imageBytes(image());
        Session& dos = session(dos::ImageChanges::atRunEnd);
        writeThrough(dos, "A:\\NEW.TXT", "new");
        EXPECT_EQ(imageBytes(image()), before);  // the changes are in the copy
        {
            // Another run cannot take the image meanwhile.
            dos::test::ScopedVariable otherRun("KAVREN_DOS_STATE", std::nullopt);
            EXPECT_THROW(Session({{'A', image()}}, dos::ImageChanges::atRunEnd), std::runtime_error);
        }
        if (kept) {
            EXPECT_TRUE(dos.keepImageChanges().empty());
        } else {
            // The run says which images it leaves as they were: those it changed.
            EXPECT_EQ(dos.leaveImagesAsTheyWere(), std::vector<std::string>{image().string()});
            EXPECT_TRUE(testing_support::hiddenFiles(root()).empty()) << "the copy went";
        }
        endSession();
        EXPECT_EQ(testing_support::hiddenFiles(root()).size(), 0u);
        if (kept) {
            EXPECT_EQ(fat_test::mcopyOut(image(), "NEW.TXT"), "new");
            expectCleanImage();
        } else {
            EXPECT_EQ(imageBytes(image()), before);
        }
        fs::remove(image());
    }
}

// The copy a run keeps is cleaned of lost clusters first; a copy whose chains
// cannot be followed is kept as it is, with the run's changes: a damage the
// run did not make costs it nothing.
// A cluster lost in the copy during the run (as a program killed mid-file
// leaves it) is freed before the copy is kept, unless the volume is damaged;
// one lost before the run, an old diskette's, stays as it was.
TEST_F(ImageDrive, AKeptCopyIsCleanedOfTheLostClustersOfTheRunUnlessItIsDamaged) {
    for (const bool damaged : {false, true}) {
        for (const bool lostBeforeTheRun : {false, true}) {
            SCOPED_TRACE(std::string(damaged ? "damaged" : "sound") + (lostBeforeTheRun ? ", lost before the run" : ""));
            makeDisk();
            std::uint32_t lost = 0, readme = 0;
            {
                auto opened = fat_test::openImage(image(), false);
                lost = opened.volume->geometry().lastCluster();
                readme = opened.volume->stat(fat_test::pathOf("README.TXT")).value.firstCluster;
            }
            if (lostBeforeTheRun) fat_test::setFatEntry(image(), lost, 0xFFFF);  // a chain of one cluster that no entry reaches
            if (damaged) fat_test::setFatEntry(image(), readme, readme);         // README.TXT's chain loops
            Session& dos = session(dos::ImageChanges::atRunEnd);
            if (!lostBeforeTheRun) {
                const std::vector<fs::path> copies = testing_support::hiddenFiles(root());
                ASSERT_EQ(copies.size(), 1u);
                fat_test::setFatEntry(copies.front(), lost, 0xFFFF);
            }
            writeThrough(dos, "A:\\NEW.TXT", "new");
            EXPECT_TRUE(dos.keepImageChanges().empty());
            endSession();
            EXPECT_EQ(fat_test::mcopyOut(image(), "NEW.TXT"), "new");
            EXPECT_TRUE(testing_support::hiddenFiles(root()).empty());
            auto kept = fat_test::openBytes(fat_test::fileBytes(image()));
            if (damaged) {
                EXPECT_EQ(kept.volume->freeLostClusters().error, DosError::dataError) << "the damage went";
            } else if (lostBeforeTheRun) {
                auto stillLost = kept.volume->lostClusters();
                ASSERT_EQ(stillLost.error, DosError::none);
                EXPECT_EQ(std::count(stillLost.value.begin(), stillLost.value.end(), true), 1);
                EXPECT_TRUE(stillLost.value[lost]);
            } else {
                expectCleanImage();
            }
            fs::remove(image());
        }
    }
}

// A run that only read an image keeps its file: same inode, same time.
TEST_F(ImageDrive, AnImageTheRunOnlyReadIsNotReplaced) {
    makeDisk();
    struct stat before {};
    ASSERT_EQ(::stat(image().c_str(), &before), 0);
    Session& dos = session(dos::ImageChanges::atRunEnd);
    EXPECT_EQ(dosNames(dos.find("A:\\*.*", true)), (std::vector<std::string>{"README.TXT", "SUB"}));
    EXPECT_TRUE(dos.leaveImagesAsTheyWere().empty()) << "an image only read was not changed";
    EXPECT_TRUE(dos.keepImageChanges().empty());
    endSession();
    struct stat after {};
    ASSERT_EQ(::stat(image().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(testing_support::hiddenFiles(root()).empty());
}

// An image met in a tree, read without a drive: its root as DIR lists it;
// and an image as a drive of its own by SUBST, as a dry run reads one.
TEST_F(ImageDrive, AnImagesRootIsReadWithoutADriveOrByADriveOfItsOwn) {
    makeDisk();
    const std::string before = imageBytes(image());
    const std::optional<dos::DiskImageFile> file = dos::diskImageAt(image().string());
    ASSERT_TRUE(file);
    const dos::Result<std::vector<dos::DirectoryEntry>> root = dos::rootEntriesOfImage(*file);
    EXPECT_EQ(dosNames(root), (std::vector<std::string>{"README.TXT", "SUB"}));

    Session& dos = session();
    ASSERT_EQ(dos.substituteDrive('I', image().string()), DosError::none);
    EXPECT_EQ(dosNames(dos.find("I:\\*.*", true)), (std::vector<std::string>{"README.TXT", "SUB"}));
    EXPECT_EQ(dos.substituteDrive('I', ""), DosError::none);
    dos::test::writeFile(this->root() / "notes.img", std::string(4096, 'x'));
    EXPECT_EQ(dos.substituteDrive('J', (this->root() / "notes.img").string()), DosError::unknownMedia);
    endSession();
    EXPECT_EQ(imageBytes(image()), before);
}

}  // namespace
