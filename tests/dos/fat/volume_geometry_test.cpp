// The boot sector checks: which BPBs describe a FAT12 or FAT16 volume, which
// FAT type the cluster count gives (Microsoft's rule, at its boundaries), why
// everything else is refused, and DOS 1.x diskettes without a BPB.

#include <gtest/gtest.h>

#include <functional>

#include "dos/fat/volume_geometry.h"

namespace dos::fat {
namespace {

// The defaults describe a 720-sector diskette that the cases then spoil one field at a time.
// Metadata takes 1 reserved sector, 2 FATs of 2 sectors and 112 * 32 / 512 = 7 root sectors, 12 in
// all, so (720 - 12) / 2 = 354 clusters remain. Changing a default shifts the expected numbers in
// several tests below.
struct Bpb {
    std::uint32_t bytesPerSector = 512, sectorsPerCluster = 2, reservedSectors = 1, fatCount = 2;
    std::uint32_t rootEntries = 112, totalSectors16 = 720, media = 0xFD, sectorsPerFat = 2, totalSectors32 = 0;
};

// Lays the fields out at their fixed BPB offsets. Whatever is not written stays zero, including
// bytes 510 and 511, so the accepted cases also show that the reader does not insist on a 55h AAh
// signature.
std::vector<std::uint8_t> bootSector(const Bpb& bpb) {
    std::vector<std::uint8_t> sector(kGeometryHeadSize, 0);
    // BPB numbers are little-endian and may sit at odd offsets such as 11, 17 and 19, so they are
    // stored byte by byte. Bits above 16 are dropped.
    auto put16 = [&](std::size_t at, std::uint32_t value) {
        sector[at] = static_cast<std::uint8_t>(value);
        sector[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    sector[0] = 0xEB;
    put16(11, bpb.bytesPerSector);
    sector[13] = static_cast<std::uint8_t>(bpb.sectorsPerCluster);
    put16(14, bpb.reservedSectors);
    sector[16] = static_cast<std::uint8_t>(bpb.fatCount);
    put16(17, bpb.rootEntries);
    put16(19, bpb.totalSectors16);
    sector[21] = static_cast<std::uint8_t>(bpb.media);
    put16(22, bpb.sectorsPerFat);
    // The 32-bit total is written as two halves, low half first, which gives the same bytes as one
    // little-endian 32-bit store.
    put16(32, bpb.totalSectors32 & 0xFFFF);
    put16(34, bpb.totalSectors32 >> 16);
    return sector;
}

// A volume of 512-byte sectors and clusters, 512 root entries and FATs of
// `sectorsPerFat`, with exactly `clusters` data clusters.
Bpb withClusters(std::uint32_t clusters, std::uint32_t sectorsPerFat) {
    Bpb bpb;
    bpb.sectorsPerCluster = 1;
    bpb.rootEntries = 512;
    bpb.media = 0xF8;
    bpb.sectorsPerFat = sectorsPerFat;
    // One reserved sector, two FATs, and 512 root entries of 32 bytes, which fill 32 sectors. With
    // one sector per cluster the rest is the cluster count: 4085 clusters and 16-sector FATs give
    // 1 + 32 + 32 + 4085 = 4150 sectors.
    const std::uint32_t total = 1 + 2 * sectorsPerFat + 32 + clusters;
    // Just one of the two totals is nonzero. 65524 clusters with 256-sector FATs need 66069
    // sectors, which no longer fit in 16 bits, so that case also covers the 32-bit field.
    bpb.totalSectors16 = total <= 0xFFFF ? total : 0;
    bpb.totalSectors32 = total <= 0xFFFF ? 0 : total;
    return bpb;
}

// The volume's size as the BPB states it, with the 16-bit total taken first when it is nonzero. A
// sector size of 0 counts as 512 so that the image keeps a plausible length and the refusal has to
// come from the field itself.
std::uint64_t sizeOf(const Bpb& bpb) {
    const std::uint32_t total = bpb.totalSectors16 != 0 ? bpb.totalSectors16 : bpb.totalSectors32;
    return std::uint64_t{total} * (bpb.bytesPerSector == 0 ? 512 : bpb.bytesPerSector);
}

struct GeometryCase {
    std::string name;
    Bpb bpb;
    // Applied to a copy of `bpb` just before the sector is built, so a case names only the field
    // it alters.
    std::function<void(Bpb&)> change;
    std::optional<FatType> type;   // expected, or nothing for a refusal
    std::uint32_t clusters = 0;    // expected when accepted
    std::string problem;           // part of the refusal's message
    // Signed, because an image may be longer or shorter than its volume. "no sectors" needs it
    // too: its computed size is 0, and 368640 gives it a real image length.
    std::int64_t sizeDifference = 0;  // image size minus the volume size
};

TEST(VolumeGeometry, AcceptsFatVolumesAndSaysWhyItRefusesTheRest) {
    const auto keep = [](Bpb&) {};
    // Fields are set so that the named problem is what the message must mention. "all metadata"
    // has 12 sectors, exactly what the default metadata uses; "FAT too small" needs 4002 entries
    // of 12 bits, 6003 bytes, but has one 512-byte sector. "one FAT" frees 2 sectors and so gains
    // one cluster, 355. The 4096-byte case has 4 metadata sectors in 90, leaving 86.
    const GeometryCase cases[] = {
        // valid volumes
        {"360 KB diskette", {}, keep, FatType::fat12, 354, ""},
        {"image longer than its volume", {}, keep, FatType::fat12, 354, "", 4096},
        {"4096-byte sectors", {}, [](Bpb& b) { b.bytesPerSector = 4096; b.totalSectors16 = 90; b.sectorsPerCluster = 1; b.rootEntries = 128; b.sectorsPerFat = 1; },
         FatType::fat12, 86, ""},
        {"one FAT", {}, [](Bpb& b) { b.fatCount = 1; }, FatType::fat12, 355, ""},
        {"media F0h", {}, [](Bpb& b) { b.media = 0xF0; }, FatType::fat12, 354, ""},
        // Microsoft's cluster-count rule at its boundaries
        {"4084 clusters", withClusters(4084, 16), keep, FatType::fat12, 4084, ""},
        {"4085 clusters", withClusters(4085, 16), keep, FatType::fat16, 4085, ""},
        {"65524 clusters", withClusters(65524, 256), keep, FatType::fat16, 65524, ""},
        {"65525 clusters", withClusters(65525, 256), keep, std::nullopt, 0, "FAT32"},
        {"FAT32 BPB", {}, [](Bpb& b) { b.sectorsPerFat = 0; }, std::nullopt, 0, "FAT32"},
        // refused fields
        {"0 bytes per sector", {}, [](Bpb& b) { b.bytesPerSector = 0; }, std::nullopt, 0, "bytes per sector 0"},
        {"256 bytes per sector", {}, [](Bpb& b) { b.bytesPerSector = 256; }, std::nullopt, 0, "bytes per sector 256"},
        {"1000 bytes per sector", {}, [](Bpb& b) { b.bytesPerSector = 1000; }, std::nullopt, 0, "bytes per sector"},
        {"8192 bytes per sector", {}, [](Bpb& b) { b.bytesPerSector = 8192; }, std::nullopt, 0, "bytes per sector"},
        {"0 sectors per cluster", {}, [](Bpb& b) { b.sectorsPerCluster = 0; }, std::nullopt, 0, "sectors per cluster 0"},
        {"3 sectors per cluster", {}, [](Bpb& b) { b.sectorsPerCluster = 3; }, std::nullopt, 0, "sectors per cluster 3"},
        {"128 KB clusters", {}, [](Bpb& b) { b.bytesPerSector = 1024; b.sectorsPerCluster = 128; }, std::nullopt, 0, "at most 65536"},
        {"no reserved sector", {}, [](Bpb& b) { b.reservedSectors = 0; }, std::nullopt, 0, "reserved"},
        {"no FAT", {}, [](Bpb& b) { b.fatCount = 0; }, std::nullopt, 0, "0 FATs"},
        {"3 FATs", {}, [](Bpb& b) { b.fatCount = 3; }, std::nullopt, 0, "3 FATs"},
        {"media 00h", {}, [](Bpb& b) { b.media = 0; }, std::nullopt, 0, "media byte 00h"},
        {"no root entries", {}, [](Bpb& b) { b.rootEntries = 0; }, std::nullopt, 0, "root"},
        {"no sectors", {}, [](Bpb& b) { b.totalSectors16 = 0; }, std::nullopt, 0, "0 sectors", 368640},
        {"all metadata", {}, [](Bpb& b) { b.totalSectors16 = 12; }, std::nullopt, 0, "no room for data"},
        {"FAT too small", withClusters(4000, 1), keep, std::nullopt, 0, "too small"},
        {"truncated image", {}, keep, std::nullopt, 0, "shorter than its volume", -512},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bpb bpb = c.bpb;
        c.change(bpb);
        // A negative difference wraps when cast to unsigned, and the addition wraps back: 368640
        // with -512 gives 368128.
        const std::uint64_t imageSize = sizeOf(bpb) + static_cast<std::uint64_t>(c.sizeDifference);
        const GeometryReading reading = readGeometry(bootSector(bpb), imageSize);
        if (!c.type) {
            EXPECT_FALSE(reading.geometry);
            EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << reading.problem;
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the common prefix.
            EXPECT_EQ(reading.problem.rfind("not a FAT12 or FAT16 image: ", 0), 0u) << reading.problem;
            continue;
        }
        ASSERT_TRUE(reading.geometry) << reading.problem;
        EXPECT_EQ(reading.geometry->type, *c.type);
        EXPECT_EQ(reading.geometry->clusterCount, c.clusters);
        // Clusters are numbered from 2, so the default volume's last one is 355. It starts at 6144
        // + 353 * 1024 = 367616 and ends at 368640, exactly the end of the image; one cluster too
        // many would point outside it.
        EXPECT_LE(reading.geometry->clusterOffset(reading.geometry->lastCluster()) + reading.geometry->clusterSize(),
                  imageSize);
    }
}

TEST(VolumeGeometry, PlacesTheFatsRootAndDataAsTheBpbSays) {
    // Offsets follow from adding up the areas: the FATs start after one sector, each takes 1024
    // bytes, and the root takes 112 * 32 = 3584 bytes, so data begins at 2560 + 3584 = 6144.
    // Cluster 2 is the first data cluster and must fall on that same offset.
    const auto reading = readGeometry(bootSector({}), 368640);
    ASSERT_TRUE(reading.geometry);
    const VolumeGeometry& g = *reading.geometry;
    EXPECT_EQ(g.fatOffset(0), 512u);
    EXPECT_EQ(g.fatOffset(1), 1536u);
    EXPECT_EQ(g.rootOffset(), 2560u);
    EXPECT_EQ(g.dataOffset(), 6144u);
    EXPECT_EQ(g.clusterOffset(2), 6144u);
    EXPECT_EQ(g.clusterSize(), 1024u);
}

TEST(VolumeGeometry, KnowsDos1DiskettesByTheirSizeAndMediaByte) {
    struct Old {
        std::uint64_t size;
        std::uint8_t media;
        std::uint32_t clusters;
    };
    const Old diskettes[] = {{163840, 0xFE, 313}, {184320, 0xFC, 351}, {327680, 0xFF, 315}, {368640, 0xFD, 354}};
    for (const Old& old : diskettes) {
        SCOPED_TRACE(old.size);
        std::vector<std::uint8_t> head(kGeometryHeadSize, 0);  // no BPB at all
        // With no BPB, the media byte comes from the start of the first FAT, in sector 1. The two
        // FFh bytes after it complete the FAT's two reserved 12-bit entries.
        head[512] = old.media;
        head[513] = head[514] = 0xFF;
        const auto reading = readGeometry(head, old.size);
        ASSERT_TRUE(reading.geometry) << reading.problem;
        EXPECT_EQ(reading.geometry->clusterCount, old.clusters);
        EXPECT_EQ(reading.geometry->media, old.media);
        // The same bytes in an image of another size, or with another media
        // byte, are no volume.
        EXPECT_FALSE(readGeometry(head, old.size + 512).geometry);
        // F9h is none of the four media bytes in the table, so the size alone must not be enough.
        // The head is rebuilt for each diskette, so this change does not carry over.
        head[512] = 0xF9;
        EXPECT_FALSE(readGeometry(head, old.size).geometry);
    }
}

TEST(VolumeGeometry, RefusesWhatIsTooShortForABootSector) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{511}}) {
        SCOPED_TRACE(size);
        // The filler is a nonzero media value, so the refusal has to come from the length; 511 is
        // one byte short of a sector.
        const std::vector<std::uint8_t> bytes(size, 0xF8);
        const auto reading = readGeometry(bytes, size);
        EXPECT_FALSE(reading.geometry);
        EXPECT_NE(reading.problem.find("too short"), std::string::npos);
    }
}

}  // namespace
}  // namespace dos::fat
