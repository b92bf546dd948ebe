// Images changed by the FAT library and checked by Debian's tools: after each
// sequence of operations the image is clean for fsck.fat -n, mdir lists
// exactly the files and directories expected, mcopy reads every byte back,
// mdir's free space is the library's, and the boot sector is unchanged.
//
// Each sequence starts from an image that mkfs.fat labelled and mcopy filled:
// KEEP.TXT, a file with a long name (longfilename.txt, LONGFI~1.TXT to DOS)
// and OLD\OLDER.TXT. A model of the expected files follows every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fat_peers.h"
#include "support/process.h"
#include "volume_helpers.h"

namespace {

using namespace dos::fat;
using dos::DosError;
using fat_test::pathOf;

// A sequence is a list of steps that apply() runs one by one on an open volume, checking each
// DosError and making the same change in a Model when success was expected. The volume is then
// closed, and verify() compares the image with the model through the peer tools and a fresh
// read-only opening. A refused step leaves the model alone, so the final comparison also shows
// whether the refusal changed the image. The suite runs each sequence on several image kinds, each
// time on a new image.
enum class Op {
    write,        // a: file, size bytes (pattern seeded by the step's place)
    makeDir,      // a
    removeDir,    // a
    remove,       // a
    rename,       // a -> b
    replace,      // a -> b over an existing file, as a staged file is put in place
    writeMany,    // size empty-ish files F<n>.TXT in directory a
    fillDisk,     // files of `size` bytes in a until the disk is full; the last one fails
    fillRoot,     // empty files in the root until it has no slot left
    setReadOnly,  // a
    clearAttributes,  // a
};

// The defaults keep the table short: {Op::remove, "R0"} is a complete step that must succeed.
// writeMany, fillDisk and fillRoot do not look at `expected`; they carry their own checks.
struct Step {
    Op op;
    std::string a;
    std::string b = "";
    // A length in bytes for write and fillDisk, but a number of files for writeMany.
    std::size_t size = 0;
    DosError expected = DosError::none;
};

struct Sequence {
    std::string name;
    std::vector<Step> steps;
};
// GoogleTest finds this through the argument's namespace and prints the name in messages, where it
// would otherwise dump the object's bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// The model's key of a path: DOS names are upper case.
std::string upper(std::string path) {
    for (char& c : path) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return path;
}

// The files and directories the image should hold, by DOS path, and the
// long names that mtools shows for entries that still have one.
struct Model {
    // Keys are upper-case 8.3 paths with "/" between the parts and none in front, as in
    // "OLD/OLDER.TXT".
    std::map<std::string, std::string> files;
    std::set<std::string> directories;
    std::map<std::string, std::string> longNames;

    // Serves for a file as well as for a directory with what is below it. Moving "OLD" to
    // "DEST/OLD" turns "OLD/OLDER.TXT" into "DEST/OLD" plus "/OLDER.TXT". The target must already
    // be cleared, which apply() does first.
    void moveTree(const std::string& from, const std::string& to) {
        auto movePaths = [&](auto& container, auto insert) {
            // Paths are collected before anything moves: changing the container inside the loop
            // could invalidate its iterator or visit a path already moved.
            std::vector<std::string> moving;
            for (const auto& item : container) {
                const std::string& path = keyOf(item);
                // The added "/" keeps a move of "A" from also taking a neighbour such as "AB".
                if (path == from || path.rfind(from + "/", 0) == 0) moving.push_back(path);
            }
            for (const std::string& path : moving) insert(to + path.substr(from.size()), path);
        };
        movePaths(files, [&](const std::string& target, const std::string& source) {
            files[target] = files[source];
            files.erase(source);
        });
        movePaths(directories, [&](const std::string& target, const std::string& source) {
            directories.erase(source);
            directories.insert(target);
        });
        // A rename leaves the entry with just its new short name. The one long name lies in the
        // root, so nothing below a moved directory needs a new key here.
        longNames.erase(from);
    }
    // The two overloads let movePaths treat a map's pair and a set's string alike.
    static const std::string& keyOf(const std::pair<const std::string, std::string>& item) { return item.first; }
    static const std::string& keyOf(const std::string& item) { return item; }

    // The paths as mdir -/ -b prints them.
    std::set<std::string> mdirPaths() const {
        std::set<std::string> paths;
        // mdir marks a directory with a slash at the end, so a file and a directory of the same
        // name cannot be taken for each other.
        for (const std::string& directory : directories) paths.insert(directory + "/");
        for (const auto& [path, bytes] : files) paths.insert(longNames.contains(path) ? longNames.at(path) : path);
        return paths;
    }
};

const char kLongName[] = "longfilename.txt";

class PeerImageWrite : public testing::TestWithParam<std::tuple<Sequence, fat_test::ImageKind>> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FAT_PEERS();
        image_ = temp_.path() / "disk.img";
        fat_test::makeImage(image_, std::get<1>(GetParam()), "KAVREN");
        putWithMtools("KEEP.TXT", "KEEP.TXT", 3000);
        putWithMtools(kLongName, "LONGFI~1.TXT", 1500);
        fat_test::mmd(image_, "OLD");
        model_.directories.insert("OLD");
        putWithMtools("OLD/OLDER.TXT", "OLD/OLDER.TXT", 700);
        // mtools lists and copies this file under its long name, while the library and the model's
        // keys use the alias.
        model_.longNames["LONGFI~1.TXT"] = kLongName;
        // Taken after the tools have filled the image and before the library opens it, so a later
        // difference comes from the library's steps.
        bootSector_ = bootSectorBytes();
    }

    void putWithMtools(const std::string& dosPath, const std::string& modelPath, std::size_t size) {
        // The number of files so far gives each call its own directory and pattern: the first uses
        // in/0 and seed 1, the second in/1 and seed 2. This works because each call adds a new key
        // to the model.
        const auto host = temp_.path() / "in" / std::to_string(model_.files.size()) / "file";
        testing_support::writeFile(host, fat_test::patternBytes(size, static_cast<unsigned>(model_.files.size() + 1)));
        fat_test::mcopyIn(image_, host, dosPath);
        model_.files[modelPath] = testing_support::readFile(host);
    }

    std::vector<std::uint8_t> bootSectorBytes() const {
        std::vector<std::uint8_t> bytes = fat_test::fileBytes(image_);
        bytes.resize(512);
        return bytes;
    }

    void apply(FatVolume& volume, const Step& step, unsigned stepNumber);
    void verify();

    testing_support::TempDir temp_;
    std::filesystem::path image_;
    Model model_;
    std::vector<std::uint8_t> bootSector_;
};

// The library is asked first and the model follows. An assertion that fails returns from here
// before the model changes, and the calling test has to notice that and stop.
void PeerImageWrite::apply(FatVolume& volume, const Step& step, unsigned stepNumber) {
    // Upper case is for the model alone; the library gets the step's own spelling, so "grow.bin"
    // must reach the existing GROW.BIN.
    const std::string a = upper(step.a), b = upper(step.b);
    const DosTimestamp stamp{static_cast<std::uint16_t>((45 << 9) | (6 << 5) | 15), 0x6000};
    switch (step.op) {
    case Op::write: {
        // The seed changes with the step, so a file written again has different bytes, and old
        // data left behind would show.
        const std::string bytes = fat_test::patternBytes(step.size, stepNumber * 7919);
        ASSERT_EQ(fat_test::writeWhole(volume, step.a, bytes, 3000), step.expected);
        // longNames is not touched: writing over LONGFI~1.TXT in place keeps its long name.
        if (step.expected == DosError::none) model_.files[a] = bytes;
        return;
    }
    case Op::makeDir:
        ASSERT_EQ(volume.makeDirectory(pathOf(step.a), stamp), step.expected);
        if (step.expected == DosError::none) model_.directories.insert(a);
        return;
    case Op::removeDir:
        ASSERT_EQ(volume.removeDirectory(pathOf(step.a)), step.expected);
        if (step.expected == DosError::none) model_.directories.erase(a);
        return;
    case Op::remove:
        ASSERT_EQ(volume.remove(pathOf(step.a)), step.expected);
        if (step.expected == DosError::none) {
            model_.files.erase(a);
            model_.longNames.erase(a);
        }
        return;
    case Op::rename:
    case Op::replace: {
        const auto existing = step.op == Op::replace ? ExistingTarget::replace : ExistingTarget::refuse;
        ASSERT_EQ(volume.rename(pathOf(step.a), pathOf(step.b), existing), step.expected);
        // When a name differs only in case, as SHORT.TXT and short.txt do, both keys are equal,
        // and the erase below would drop the file from the model.
        if (step.expected != DosError::none || a == b) return;
        // What stood at the target goes first, its long name included, so after a replace the
        // model expects the short name alone.
        model_.files.erase(b);
        model_.longNames.erase(b);
        model_.moveTree(a, b);
        return;
    }
    case Op::writeMany:
        for (std::size_t i = 0; i < step.size; ++i) {
            // Goes into the model as it stands, without upper(), so the step must name its
            // directory in upper case.
            const std::string path = (step.a.empty() ? "" : step.a + "/") + "F" + std::to_string(i) + ".TXT";
            const std::string bytes = "file " + std::to_string(i);
            ASSERT_EQ(fat_test::writeWhole(volume, path, bytes), DosError::none) << path;
            model_.files[path] = bytes;
        }
        return;
    case Op::fillDisk: {
        // No limit is set on i: the loop ends at the first failed write or at a failed assertion.
        for (unsigned i = 0;; ++i) {
            const std::string path = step.a + "/FILL" + std::to_string(i) + ".BIN";
            const std::string bytes = fat_test::patternBytes(step.size, i);
            // Read before create(), so the check after the failure counts the clusters the partial
            // file took.
            const std::uint64_t freeBefore = volume.freeBytes();
            auto writer = volume.create(pathOf(path), 0, stamp);
            ASSERT_TRUE(writer.ok());
            DosError error = DosError::none;
            // 150000 bytes go out as 36 pieces of 4096 and one of 2544, so the disk can fill in
            // the middle of a file.
            for (std::size_t done = 0; done < bytes.size() && error == DosError::none; done += 4096) {
                error = writer.value->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done,
                                                      std::min<std::size_t>(4096, bytes.size() - done)));
            }
            if (error == DosError::none) {
                ASSERT_EQ(writer.value->close(), DosError::none);
                model_.files[path] = bytes;
                continue;
            }
            // Disk full: the error says so, later calls repeat it, and the
            // partial file is gone with all its clusters.
            EXPECT_EQ(error, DosError::writeFault);
            EXPECT_TRUE(writer.value->diskFull());
            // An empty write needs no cluster, so this error can come only from the failure the
            // writer remembers.
            EXPECT_EQ(writer.value->write(std::span<const std::uint8_t>()), DosError::writeFault);
            EXPECT_EQ(writer.value->close(), DosError::writeFault);
            EXPECT_EQ(volume.freeBytes(), freeBefore);
            EXPECT_EQ(volume.stat(pathOf(path)).error, DosError::fileNotFound);
            return;
        }
    }
    case Op::fillRoot:
        for (unsigned i = 0;; ++i) {
            const std::string path = "R" + std::to_string(i);
            // An empty file takes a slot but no cluster, so the root runs out of entries and not
            // the disk out of space.
            const DosError error = fat_test::writeWhole(volume, path, "");
            if (error == DosError::none) {
                model_.files[path] = "";
                continue;
            }
            EXPECT_EQ(error, DosError::accessDenied) << "root full";
            // Two other ways to need a root slot, a new directory and a move out of OLD, must be
            // refused too. Neither is entered in the model, so verify() would find a trace of
            // them.
            EXPECT_EQ(volume.makeDirectory(pathOf("NOROOM"), stamp), DosError::accessDenied);
            EXPECT_EQ(volume.rename(pathOf("OLD/OLDER.TXT"), pathOf("OLDER.TXT")), DosError::accessDenied);
            // Some slots were taken before the loop: the label, KEEP.TXT, OLD, and the long name's
            // two pieces with their short entry make 6, within the 8 allowed. A root of 112
            // entries must therefore take at least 104 files.
            EXPECT_GE(i, volume.geometry().rootEntries - 8);
            return;
        }
    case Op::setReadOnly:
        // The model keeps no attributes; the steps that follow show the effect by being refused.
        ASSERT_EQ(volume.setAttributes(pathOf(step.a), attribute::readOnly), step.expected);
        return;
    case Op::clearAttributes:
        ASSERT_EQ(volume.setAttributes(pathOf(step.a), 0), step.expected);
        return;
    }
}

// Every subdirectory's "." is itself and ".." its parent (0 for the root).
void checkDotEntries(FatVolume& volume, const FatPath& directory, std::uint32_t self, std::uint32_t parent) {
    auto listed = volume.list(directory);
    ASSERT_TRUE(listed.ok());
    for (const FatEntry& entry : listed.value) {
        // The two dot names are handled before the directory test because they are directories
        // too; going down into them would never end.
        if (entry.name == ".") {
            EXPECT_EQ(entry.firstCluster, self);
        } else if (entry.name == "..") {
            EXPECT_EQ(entry.firstCluster, parent);
        } else if (entry.isDirectory()) {
            FatPath inner = directory;
            inner.push_back(entry.name);
            SCOPED_TRACE(inner.back());
            // One level down, the entry's cluster becomes `self` and the present one `parent`. The
            // first call passes 0 for both, so a directory in the root is expected to have 0 in
            // its "..".
            checkDotEntries(volume, inner, entry.firstCluster, self);
        }
    }
}

void PeerImageWrite::verify() {
    const fat_test::FsckVerdict verdict = fat_test::fsck(image_);
    EXPECT_TRUE(verdict.clean) << verdict.report;
    // Whole sets are compared, so an entry too many fails as well as a missing one; the loop below
    // looks only at files the model knows.
    EXPECT_EQ(fat_test::mdirPaths(image_), model_.mdirPaths());
    const auto copied = temp_.path() / "out";
    fat_test::mcopyTree(image_, copied);
    for (const auto& [path, bytes] : model_.files) {
        SCOPED_TRACE(path);
        // The copy on the host carries the name mtools shows, so the model's short key would not
        // find the long-named file.
        const std::string hostName = model_.longNames.contains(path) ? model_.longNames.at(path) : path;
        EXPECT_TRUE(testing_support::readFile(copied / hostName) == bytes);
    }
    EXPECT_TRUE(bootSectorBytes() == bootSector_);
    // A new opening has to work from what is on the disk, not from anything the writing volume had
    // in memory.
    auto reopened = fat_test::openImage(image_, false);
    ASSERT_TRUE(reopened.volume);
    EXPECT_EQ(reopened.volume->freeBytes(), fat_test::mdirFreeBytes(image_));
    ASSERT_TRUE(reopened.volume->volumeLabel());
    EXPECT_EQ(*reopened.volume->volumeLabel(), "KAVREN     ");
    checkDotEntries(*reopened.volume, {}, 0, 0);
}

TEST_P(PeerImageWrite, ImageStaysCleanAndReadsBackWithMtools) {
    const Sequence& sequence = std::get<0>(GetParam());
    {
        // The scope closes the volume and its store before verify() runs the tools on the same
        // file.
        auto opened = fat_test::openImage(image_);
        ASSERT_TRUE(opened.volume);
        unsigned number = 0;
        for (const Step& step : sequence.steps) {
            // The step number is raised inside this message, so the first step is 1; apply()
            // relies on it for its pattern seed.
            SCOPED_TRACE("step " + std::to_string(++number) + " on " + step.a + (step.b.empty() ? "" : " -> " + step.b));
            apply(*opened.volume, step, number);
            // A fatal assertion inside apply() returns from apply() only; without this check the
            // next steps would run on a model that no longer fits.
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(opened.volume->flush(), DosError::none);
    }
    verify();
}

// Steps build on the ones before them and on the files from SetUp(), so their order matters: OLD,
// for one, moves into DEST and out again before DEST can move into OLD. EdgeSizes sits on and just
// past 512, 1024 and 2048 bytes, where one more byte can take another cluster. GrowSubdirectory's
// 150 files and two dot entries need 152 slots of 32 bytes, 4864 bytes, so a directory with
// smaller clusters has to grow.
const Sequence kSequences[] = {
    {"EdgeSizes",
     {{Op::write, "EMPTY.TXT"}, {Op::write, "ONE.BIN", "", 1}, {Op::write, "A511.BIN", "", 511},
      {Op::write, "A512.BIN", "", 512}, {Op::write, "A513.BIN", "", 513}, {Op::write, "A1024.BIN", "", 1024},
      {Op::write, "A1025.BIN", "", 1025}, {Op::write, "A2048.BIN", "", 2048}, {Op::write, "A2049.BIN", "", 2049},
      {Op::write, "BIG.BIN", "", 200000}, {Op::write, "OLD/INNER.BIN", "", 5000}}},
    {"Overwrite",
     {{Op::write, "GROW.BIN", "", 5000}, {Op::write, "GROW.BIN", "", 90000}, {Op::write, "GROW.BIN", "", 10},
      {Op::write, "grow.bin", "", 0}, {Op::write, "KEEP.TXT", "", 20000},
      {Op::write, "LONGFI~1.TXT", "", 4000},  // keeps its long name
      {Op::write, "OLD", "", 10, DosError::accessDenied}, {Op::write, "NOPE/X.TXT", "", 10, DosError::pathNotFound},
      {Op::write, "BAD*NAME.TXT", "", 10, DosError::pathNotFound}, {Op::write, "CON", "", 10, DosError::accessDenied}}},
    {"Delete",
     {{Op::remove, "LONGFI~1.TXT"}, {Op::remove, "OLD/OLDER.TXT"}, {Op::remove, "KEEP.TXT"},
      {Op::remove, "KEEP.TXT", "", 0, DosError::fileNotFound}, {Op::remove, "OLD", "", 0, DosError::accessDenied},
      {Op::remove, "NOPE/X", "", 0, DosError::pathNotFound}, {Op::write, "NEW.TXT", "", 3000}}},
    {"Directories",
     {{Op::makeDir, "A"}, {Op::makeDir, "A/B"}, {Op::makeDir, "A/B/C"}, {Op::write, "A/B/C/F.TXT", "", 3000},
      {Op::removeDir, "A/B", "", 0, DosError::accessDenied}, {Op::remove, "A/B/C/F.TXT"},
      {Op::removeDir, "A/B/C"}, {Op::removeDir, "A/B"}, {Op::makeDir, "A", "", 0, DosError::accessDenied},
      {Op::makeDir, "KEEP.TXT", "", 0, DosError::accessDenied}, {Op::makeDir, "NOPE/X", "", 0, DosError::pathNotFound},
      {Op::removeDir, "NOPE", "", 0, DosError::pathNotFound}, {Op::removeDir, "KEEP.TXT", "", 0, DosError::pathNotFound},
      {Op::removeDir, "", "", 0, DosError::accessDenied}, {Op::makeDir, "EMPTY"}}},
    {"RenameAndMove",
     {{Op::rename, "KEEP.TXT", "K2.TXT"}, {Op::rename, "LONGFI~1.TXT", "SHORT.TXT"}, {Op::makeDir, "DEST"},
      {Op::rename, "K2.TXT", "DEST/K3.TXT"}, {Op::rename, "OLD", "DEST/OLD"},
      {Op::rename, "DEST", "DEST/OLD/X", 0, DosError::accessDenied},
      {Op::rename, "SHORT.TXT", "DEST/K3.TXT", 0, DosError::accessDenied},
      {Op::rename, "NOPE", "X", 0, DosError::fileNotFound},
      {Op::rename, "DEST/K3.TXT", "NOPE/X", 0, DosError::pathNotFound},
      {Op::rename, "SHORT.TXT", "BAD*NAME", 0, DosError::pathNotFound},
      {Op::rename, "SHORT.TXT", "short.txt"},  // its own name
      {Op::rename, "DEST/OLD", "OLD"}, {Op::rename, "DEST", "OLD/DEST"}}},
    {"ReplaceAsStagedFile",
     {{Op::write, "~KV1.TMP", "", 3000}, {Op::replace, "~KV1.TMP", "KEEP.TXT"},
      {Op::write, "~KV2.TMP", "", 70000}, {Op::replace, "~KV2.TMP", "LONGFI~1.TXT"},
      {Op::write, "~KV3.TMP", "", 100}, {Op::replace, "~KV3.TMP", "OLD", 0, DosError::accessDenied},
      {Op::replace, "~KV3.TMP", "OLD/NEW.TXT"}, {Op::write, "~KV4.TMP", "", 10},
      {Op::replace, "~KV4.TMP", "OLD/NEW.TXT"}}},
    {"GrowSubdirectory",
     {{Op::makeDir, "MANY"}, {Op::writeMany, "MANY", "", 150}, {Op::remove, "MANY/F3.TXT"},
      {Op::remove, "MANY/F140.TXT"}, {Op::write, "MANY/AGAIN.TXT", "", 10}, {Op::makeDir, "MANY/SUB"},
      {Op::rename, "MANY/F7.TXT", "F7.TXT"}}},
    // After the disk was full, the clusters a directory grows into held file
    // data: they must be zeroed, or their bytes would show as entries.
    {"DiskFull",
     {{Op::makeDir, "FILL"}, {Op::fillDisk, "FILL", "", 150000}, {Op::remove, "FILL/FILL0.BIN"},
      {Op::remove, "FILL/FILL1.BIN"}, {Op::makeDir, "MANY"}, {Op::writeMany, "MANY", "", 70},
      {Op::write, "AFTER.BIN", "", 20000}}},
    {"RootFull", {{Op::fillRoot, ""}, {Op::remove, "R0"}, {Op::write, "LAST.TXT", "", 10}}},
    {"ReadOnly",
     {{Op::setReadOnly, "KEEP.TXT"}, {Op::remove, "KEEP.TXT", "", 0, DosError::accessDenied},
      {Op::write, "KEEP.TXT", "", 10, DosError::accessDenied},
      {Op::rename, "KEEP.TXT", "K.TXT", 0, DosError::accessDenied}, {Op::write, "~KV1.TMP", "", 10},
      {Op::replace, "~KV1.TMP", "KEEP.TXT", 0, DosError::accessDenied}, {Op::clearAttributes, "KEEP.TXT"},
      {Op::replace, "~KV1.TMP", "KEEP.TXT"}}},
};

// Dashes become underscores, which GoogleTest requires, as in "EdgeSizes_fat12_360k". Sequence
// names must stay distinct, since two equal test names are refused.
std::string caseName(const testing::TestParamInfo<std::tuple<Sequence, fat_test::ImageKind>>& info) {
    std::string name = std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Combine pairs the 10 sequences with 3 image kinds, 30 tests in all. Its arguments must keep the
// order of the fixture's tuple, sequence first.
INSTANTIATE_TEST_SUITE_P(Sequences, PeerImageWrite,
                         testing::Combine(testing::ValuesIn(kSequences),
                                          testing::Values(fat_test::imageKind("fat12-360k"),
                                                          fat_test::imageKind("fat12-1440k"),
                                                          fat_test::imageKind("fat16-16m"))),
                         caseName);

}  // namespace
