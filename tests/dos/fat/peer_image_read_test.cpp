// Images made and filled by Debian's tools (mkfs.fat, mcopy, mmd, mattrib)
// read back by the FAT library: label, names, attributes, sizes, dates and
// free space as mdir reports them, and every byte of every file, in chunks of
// several sizes and from random positions.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "fat_peers.h"
#include "support/process.h"
#include "volume_helpers.h"

namespace {

using namespace dos::fat;
using dos::DosError;
using fat_test::pathOf;

// kFiles drives the fixture: SetUp() writes each file on the host with a known pattern and time,
// copies it into a new image with the peer tools, and keeps its bytes in contents_. The image is
// then opened read-only, and the tests compare what the volume returns with mdir's output, with
// contents_ or with values worked out again from kFiles. Times are not stored anywhere: they
// follow from a file's place in the table. A separate test builds old diskette images and opens
// altered copies of them from memory.
struct HostFile {
    std::string dosPath;  // where it goes in the image
    std::size_t size;
    std::string attributes;  // for mattrib, empty for none
};

// Sizes around the cluster sizes of the image kinds (512 to 8192 bytes), and a
// file of about 490 clusters of 512 bytes, whose FAT12 entries run across the
// FAT's first sector boundary (entry 341).
const HostFile kFiles[] = {
    {"EMPTY.TXT", 0, ""},        {"ONE.BIN", 1, "+r"},       {"ODD.BIN", 511, ""},
    {"SECTOR.BIN", 512, ""},     {"OVER.BIN", 513, ""},      {"TWOK.BIN", 2049, ""},
    {"HIDDEN.SYS", 100, "+h"},   {"BIG.BIN", 250000, ""},    {"longfilename.txt", 3000, ""},
    {"SUB/INNER.TXT", 8193, ""}, {"SUB/DEEP/X.DAT", 70000, "+s"},
};

constexpr std::time_t kFirstStamp = 981173106;  // 2001-02-03 04:05:06 UTC

// Unpacks the DOS fields: the date has the year since 1980 from bit 9, the month in bits 5 to 8
// and the day in bits 0 to 4; the time has hours from bit 11 and minutes from bit 5. A date of 21
// << 9 | 2 << 5 | 3 gives "2001-02-03". Seconds are left out, as the text is compared with mdir's
// stamp.
std::string stampText(DosTimestamp stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", 1980 + (stamp.date >> 9), (stamp.date >> 5) & 15,
                  stamp.date & 31, stamp.time >> 11, (stamp.time >> 5) & 63);
    return text;
}

// The expected packing of a host time. tm_year counts from 1900, so 2001 is 101 and is stored as
// 101 - 80 = 21; tm_mon counts from 0 and DOS months from 1. Seconds are halved and lose their odd
// one: 7 is stored as 3, which reads back as 6. The fields are UTC, so a match needs mcopy to turn
// the host time into UTC as well.
DosTimestamp dosStampOf(std::time_t moment) {
    std::tm parts{};
    gmtime_r(&moment, &parts);
    return {static_cast<std::uint16_t>((parts.tm_year - 80) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday),
            static_cast<std::uint16_t>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2)};
}

// A failed assertion leaves this helper only; SetUp() goes on, with the test already marked as
// failed.
void setModified(const std::filesystem::path& file, std::time_t moment) {
    const timespec times[2] = {{moment, 0}, {moment, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A filled image of one kind, made once per test.
class PeerImageRead : public testing::TestWithParam<fat_test::ImageKind> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FAT_PEERS();
        image_ = temp_.path() / "disk.img";
        fat_test::makeImage(image_, GetParam(), "KAVREN");
        // The parent is made before the child, and both before the loop copies files into them.
        fat_test::mmd(image_, "SUB");
        fat_test::mmd(image_, "SUB/DEEP");
        std::time_t moment = kFirstStamp;
        for (const HostFile& file : kFiles) {
            // A directory per moment keeps the host file's own name equal to the last part of its
            // DOS path. Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is
            // taken; "SUB/INNER.TXT" is cut at 4 to "INNER.TXT".
            const auto host = temp_.path() / "files" / std::to_string(moment) / file.dosPath.substr(file.dosPath.rfind('/') + 1);
            testing_support::writeFile(host, fat_test::patternBytes(file.size, static_cast<unsigned>(moment)));
            // Must follow the write, which would renew the time, and precede mcopyIn, which takes
            // the time into the image.
            setModified(host, moment);
            fat_test::mcopyIn(image_, host, file.dosPath);
            if (!file.attributes.empty()) fat_test::mattrib(image_, file.attributes, file.dosPath);
            // Keyed by the path in kFiles, so the long-named file is found under
            // "longfilename.txt" and not under its short name.
            contents_[file.dosPath] = testing_support::readFile(host);
            // A step of 10861 seconds gives each file its own stamp, different even in the minutes
            // that mdir shows. EntriesCarryTheirAttributesSizesAndTimes repeats this step, so the
            // two must change together.
            moment += 3 * 3600 + 61;
        }
        // Opened after the tools have made their last change, so the volume cannot hold anything
        // older than the finished image.
        opened_ = fat_test::openImage(image_, false);
        ASSERT_TRUE(opened_.volume);
    }

    FatVolume& volume() { return *opened_.volume; }
    // The library finds files by their 8.3 names, so the one long name in kFiles has to be turned
    // into its alias before a lookup.
    std::string shortName(const std::string& dosPath) const {
        return dosPath == "longfilename.txt" ? "LONGFI~1.TXT" : dosPath;
    }

    // Declared first and so destroyed last: opened_ lets go of the image before the directory it
    // lies in goes away.
    testing_support::TempDir temp_;
    std::filesystem::path image_;
    std::map<std::string, std::string> contents_;
    fat_test::OpenImage opened_;
};

TEST_P(PeerImageRead, LabelAndFreeSpaceAsMdirShowsThem) {
    ASSERT_TRUE(volume().volumeLabel());
    EXPECT_EQ(*volume().volumeLabel(), "KAVREN     ");  // 11 raw bytes, blanks included
    EXPECT_EQ(volume().freeBytes(), fat_test::mdirFreeBytes(image_));
    EXPECT_GT(volume().totalBytes(), volume().freeBytes());
}

TEST_P(PeerImageRead, ListingsMatchMdir) {
    for (const std::string directory : {"", "SUB", "SUB/DEEP"}) {
        SCOPED_TRACE("directory '" + directory + "'");
        auto listed = volume().list(pathOf(directory));
        ASSERT_TRUE(listed.ok()) << dos::describe(listed.error);
        std::vector<FatEntry> entries;
        for (const FatEntry& entry : listed.value) {
            // "." and ".." are dropped on both sides here; SubdirectoriesBeginWithDotAndDotDot
            // checks them by place and cluster.
            if (entry.name != "." && entry.name != "..") entries.push_back(entry);
        }
        std::vector<fat_test::MdirEntry> expected;
        for (const fat_test::MdirEntry& entry : fat_test::mdirList(image_, directory)) {
            if (entry.name != "." && entry.name != "..") expected.push_back(entry);
        }
        // Stops the test on a difference in length, which keeps expected[i] in range below.
        // Entries are then compared by position, so the order of the listing is tested too.
        ASSERT_EQ(entries.size(), expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(entries[i].name, expected[i].name);
            EXPECT_EQ(entries[i].isDirectory(), expected[i].isDirectory);
            EXPECT_EQ(entries[i].size, expected[i].size);
            EXPECT_EQ(stampText(entries[i].modified), expected[i].stamp);
        }
    }
}

TEST_P(PeerImageRead, EntriesCarryTheirAttributesSizesAndTimes) {
    // Walks the same times as SetUp(), which holds only while both loops go through kFiles in the
    // same order.
    std::time_t moment = kFirstStamp;
    for (const HostFile& file : kFiles) {
        SCOPED_TRACE(file.dosPath);
        auto entry = volume().stat(pathOf(shortName(file.dosPath)));
        ASSERT_TRUE(entry.ok()) << dos::describe(entry.error);
        EXPECT_EQ(entry.value.size, file.size);
        EXPECT_EQ(entry.value.modified, dosStampOf(moment));
        // Each bit is compared both ways, so a mark on the wrong file fails as well as a missing
        // one. Other bits, such as the archive bit, are not looked at.
        EXPECT_EQ((entry.value.attributes & attribute::readOnly) != 0, file.attributes == "+r");
        EXPECT_EQ((entry.value.attributes & attribute::hidden) != 0, file.attributes == "+h");
        EXPECT_EQ((entry.value.attributes & attribute::system) != 0, file.attributes == "+s");
        moment += 3 * 3600 + 61;
    }
    auto sub = volume().stat(pathOf("SUB"));
    ASSERT_TRUE(sub.ok());
    EXPECT_TRUE(sub.value.isDirectory());
    // The root has no directory entry on the disk, so stat() has to make one up for the empty
    // path.
    auto root = volume().stat({});
    ASSERT_TRUE(root.ok());
    EXPECT_TRUE(root.value.isDirectory());
}

TEST_P(PeerImageRead, SubdirectoriesBeginWithDotAndDotDot) {
    auto sub = volume().stat(pathOf("SUB"));
    auto deep = volume().stat(pathOf("SUB/DEEP"));
    ASSERT_TRUE(sub.ok() && deep.ok());
    auto listed = volume().list(pathOf("SUB/DEEP"));
    ASSERT_TRUE(listed.ok());
    ASSERT_GE(listed.value.size(), 2u);
    EXPECT_EQ(listed.value[0].name, ".");
    EXPECT_EQ(listed.value[0].firstCluster, deep.value.firstCluster);
    EXPECT_EQ(listed.value[1].name, "..");
    EXPECT_EQ(listed.value[1].firstCluster, sub.value.firstCluster);
    auto inSub = volume().list(pathOf("SUB"));
    ASSERT_TRUE(inSub.ok());
    EXPECT_EQ(inSub.value[1].firstCluster, 0u);  // ".." of a directory in the root
}

TEST_P(PeerImageRead, EveryFileReadsBackByteForByteInAnyChunkSize) {
    // 7 divides no sector size, so reads straddle sector and cluster ends; 65536 makes one read
    // span many clusters, and BIG.BIN takes three full reads and one of 53392 bytes.
    for (const std::size_t chunk : {std::size_t{7}, std::size_t{4096}, std::size_t{65536}}) {
        for (const HostFile& file : kFiles) {
            SCOPED_TRACE(file.dosPath + " in chunks of " + std::to_string(chunk));
            auto bytes = fat_test::readWhole(volume(), shortName(file.dosPath), chunk);
            ASSERT_TRUE(bytes.ok()) << dos::describe(bytes.error);
            EXPECT_TRUE(bytes.value == contents_.at(file.dosPath));
        }
    }
}

TEST_P(PeerImageRead, ReadsFromAnyPositionForwardAndBack) {
    const std::string& expected = contents_.at("BIG.BIN");
    auto reader = volume().openForReading(pathOf("BIG.BIN"));
    ASSERT_TRUE(reader.ok());
    std::vector<std::uint8_t> buffer(1000);
    // The order mixes jumps forward and back, and a FAT chain links forward only. From 511 the
    // read starts on the last byte of a 512-byte block; from 249500 only 500 of the 1000 bytes are
    // left; at 250000 and past the end the count is 0 and no error.
    for (const std::uint32_t position : {200000u, 511u, 0u, 249500u, 4095u, 123457u, 250000u, 300000u}) {
        SCOPED_TRACE("position " + std::to_string(position));
        reader.value->seek(position);
        auto count = reader.value->read(buffer);
        ASSERT_TRUE(count.ok()) << dos::describe(count.error);
        // The comparison comes first because the sizes are unsigned: 250000 - 300000 would wrap to
        // a huge number.
        const std::size_t available = position < expected.size() ? expected.size() - position : 0;
        ASSERT_EQ(count.value, std::min<std::size_t>(buffer.size(), available));
        // The start is held to the string's size, since substr throws for a start beyond it and
        // gives an empty string for one exactly at it.
        EXPECT_TRUE(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count.value)) ==
                    expected.substr(std::min<std::size_t>(position, expected.size()), count.value));
    }
}

TEST_P(PeerImageRead, LooksUpNamesWithoutRegardToCaseAndReportsDosErrors) {
    struct Lookup {
        std::string path;
        DosError error;
    };
    // A missing last part is fileNotFound; a missing or unsuitable part before it is pathNotFound.
    const Lookup lookups[] = {
        {"sub/inner.txt", DosError::none},
        {"Sub\\Deep\\x.dat", DosError::none},
        {"big.bin", DosError::none},
        {"LONGFI~1.TXT", DosError::none},
        {"HIDDEN.SYSTEM", DosError::none},   // cut to 8.3 as DOS cuts it
        {"NOPE.TXT", DosError::fileNotFound},
        {"NOPE/X.TXT", DosError::pathNotFound},
        {"ONE.BIN/X.TXT", DosError::pathNotFound},  // a file is no directory
        {"SUB/NOPE/X.TXT", DosError::pathNotFound},
        {"BAD*NAME", DosError::fileNotFound},
        {"longfilename.txt", DosError::fileNotFound},  // long names are not looked up
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.path);
        EXPECT_EQ(volume().stat(pathOf(lookup.path)).error, lookup.error);
    }
    // list() looks for a directory, so here even a bad last part is pathNotFound, where stat()
    // would report fileNotFound or succeed.
    EXPECT_EQ(volume().list(pathOf("ONE.BIN")).error, DosError::pathNotFound);
    EXPECT_EQ(volume().list(pathOf("NOPE")).error, DosError::pathNotFound);
    EXPECT_EQ(volume().openForReading(pathOf("SUB")).error, DosError::accessDenied);
    EXPECT_EQ(volume().openForReading(pathOf("NOPE")).error, DosError::fileNotFound);
}

TEST_P(PeerImageRead, AReadOnlyStoreRefusesEveryChange) {
    const std::vector<std::uint8_t> before = fat_test::fileBytes(image_);
    EXPECT_EQ(volume().create(pathOf("NEW.TXT"), 0, {}).error, DosError::writeProtected);
    EXPECT_EQ(volume().remove(pathOf("BIG.BIN")), DosError::writeProtected);
    EXPECT_EQ(volume().rename(pathOf("BIG.BIN"), pathOf("B.BIN")), DosError::writeProtected);
    EXPECT_EQ(volume().makeDirectory(pathOf("NEW"), {}), DosError::writeProtected);
    // SUB/DEEP holds a file and could not be removed anyway, so this answer shows that write
    // protection is reported ahead of that.
    EXPECT_EQ(volume().removeDirectory(pathOf("SUB/DEEP")), DosError::writeProtected);
    EXPECT_EQ(volume().setAttributes(pathOf("BIG.BIN"), attribute::hidden), DosError::writeProtected);
    EXPECT_EQ(volume().setTimestamp(pathOf("BIG.BIN"), {}), DosError::writeProtected);
    EXPECT_TRUE(fat_test::fileBytes(image_) == before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeerImageRead, testing::ValuesIn(fat_test::imageKinds()),
                         [](const auto& param) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "fat12-360k" becomes "fat12_360k".
                             std::string name = param.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// The diskettes of DOS 1.x have no BPB; the library knows them by their size
// and the media byte at the start of their FAT. Made with the old geometry,
// filled, then the BPB wiped: the listing and the bytes stay the same.
TEST(OldDiskettes, OpenWithoutABpbByTheirMediaByte) {
    SKIP_WITHOUT_FAT_PEERS();
    struct Old {
        unsigned kilobytes;
        std::string media, sectorsPerCluster, rootEntries;
    };
    const Old diskettes[] = {{160, "0xFE", "1", "64"}, {180, "0xFC", "1", "64"},
                             {320, "0xFF", "2", "112"}, {360, "0xFD", "2", "112"}};
    for (const Old& old : diskettes) {
        SCOPED_TRACE(std::to_string(old.kilobytes) + " KB");
        testing_support::TempDir temp;
        const auto image = temp.path() / "old.img";
        // One reserved sector and two FATs are given outright, and -a keeps mkfs.fat from aligning
        // its structures. With the BPB gone, the library has to find each area where the media
        // byte implies it, so the layout must match exactly.
        fat_test::makeImage(image, {"old", old.kilobytes,
                                    {"-a", "-M", old.media, "-s", old.sectorsPerCluster, "-r", old.rootEntries,
                                     "-f", "2", "-R", "1"}});
        testing_support::writeFile(temp.path() / "README.DOC", fat_test::patternBytes(20000, old.kilobytes));
        fat_test::mcopyIn(image, temp.path() / "README.DOC", "README.DOC");
        std::vector<std::uint8_t> bytes = fat_test::fileBytes(image);
        // Clears bytes 11 to 61, where the BPB and its extension lie, and leaves the start of the
        // sector and the FAT alone. This is a copy in memory: the file keeps its BPB, which mdir
        // needs below.
        std::fill(bytes.begin() + 11, bytes.begin() + 62, 0);

        auto opened = fat_test::openBytes(bytes);
        ASSERT_TRUE(opened.volume);
        EXPECT_EQ(opened.volume->geometry().media, static_cast<std::uint8_t>(std::stoi(old.media, nullptr, 16)));
        EXPECT_EQ(opened.volume->freeBytes(), fat_test::mdirFreeBytes(image));
        auto read = fat_test::readWhole(*opened.volume, "README.DOC");
        ASSERT_TRUE(read.ok());
        EXPECT_TRUE(read.value == testing_support::readFile(temp.path() / "README.DOC"));
    }
}

}  // namespace
