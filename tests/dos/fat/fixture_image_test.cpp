// The committed fixture images (made by mkfs.fat and mtools, see
// tests/fixtures/fat/MANIFEST) read by the library without any peer program:
// every file's size and SHA-256, the label, and the listing's shape.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/arc/support/sha256.h"
#include "volume_helpers.h"

namespace {

using namespace dos::fat;

// The manifest drives the first test: readManifest() turns its lines into records, and each record
// names an image to open from memory and a file in it to read and hash. The second test uses fixed
// expectations instead, for what the manifest does not hold: labels, slot order, attribute bits, a
// packed date and the number of FATs. Both go through the fat_test helpers to reach a volume.
struct ManifestLine {
    std::string image, path;
    std::size_t size = 0;
    std::string sha256;
};

std::vector<ManifestLine> readManifest() {
    // A manifest that cannot be opened gives an empty vector, not an error; the minimum of 10
    // lines in the first test catches that.
    std::ifstream in(std::string(KAVREN_FIXTURES_DIR) + "/fat/MANIFEST");
    std::vector<ManifestLine> lines;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        ManifestLine line;
        // Fields are split at blanks, so a path cannot contain one.
        fields >> line.image >> line.path >> line.size >> line.sha256;
        lines.push_back(line);
    }
    return lines;
}

TEST(FixtureImages, EveryFileOfTheManifestReadsBackExactly) {
    const auto manifest = readManifest();
    ASSERT_GE(manifest.size(), 10u);
    for (const ManifestLine& line : manifest) {
        SCOPED_TRACE(line.image + " " + line.path);
        auto opened = fat_test::openBytes(fat_test::fixtureImage(line.image), false);
        ASSERT_TRUE(opened.volume);
        // 100 does not divide 512, so in a file of 600 bytes or more the sixth read, bytes 500 to
        // 599, crosses a 512-byte boundary.
        auto bytes = fat_test::readWhole(*opened.volume, line.path, 100);
        ASSERT_TRUE(bytes.ok()) << dos::describe(bytes.error);
        EXPECT_EQ(bytes.value.size(), line.size);
        EXPECT_EQ(arc_test::sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.value.data()),
                                                bytes.value.size())),
                  line.sha256);
    }
}

TEST(FixtureImages, LabelsListingsAndAttributes) {
    auto basic = fat_test::openBytes(fat_test::fixtureImage("fat12-basic.img"), false);
    ASSERT_TRUE(basic.volume);
    ASSERT_TRUE(basic.volume->volumeLabel());
    EXPECT_EQ(*basic.volume->volumeLabel(), "FIXTURE    ");
    auto root = basic.volume->list({});
    ASSERT_TRUE(root.ok());
    std::vector<std::string> names;
    for (const FatEntry& entry : root.value) names.push_back(entry.name);
    // Slot order; the label and the long name's piece are no entries.
    EXPECT_EQ(names, (std::vector<std::string>{"README.TXT", "EMPTY.TXT", "DATA.BIN", "LONGFI~1.TXT", "HIDDEN.SYS",
                                               "SUB"}));
    auto hidden = basic.volume->stat(fat_test::pathOf("HIDDEN.SYS"));
    ASSERT_TRUE(hidden.ok());
    EXPECT_EQ(hidden.value.attributes & (attribute::hidden | attribute::system), attribute::hidden | attribute::system);
    // Packed as DOS keeps it: year 45 after 1980, month 1, day 1, and hour 12 in the top five bits
    // of the time.
    EXPECT_EQ(hidden.value.modified, (DosTimestamp{static_cast<std::uint16_t>(45 << 9 | 1 << 5 | 1), 12 << 11}));

    auto oneFat = fat_test::openBytes(fat_test::fixtureImage("fat12-one-fat.img"), false);
    ASSERT_TRUE(oneFat.volume);
    EXPECT_FALSE(oneFat.volume->volumeLabel());
    EXPECT_EQ(oneFat.volume->geometry().fatCount, 1u);
    auto many = oneFat.volume->list(fat_test::pathOf("MANY"));
    ASSERT_TRUE(many.ok());
    // 22 slots of 32 bytes need 704 bytes, so the listing must follow the directory's cluster
    // chain.
    EXPECT_EQ(many.value.size(), 22u);  // ".", ".." and 20 files over two clusters
}

}  // namespace
