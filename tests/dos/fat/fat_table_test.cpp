// The FAT in memory: FAT12's 12-bit entries packed across sector boundaries,
// every copy written alike on commit, changes undone by rollback, and chains
// whose damage the walk reports.

#include <gtest/gtest.h>

#include "dos/fat/fat_table.h"

namespace dos::fat {
namespace {

// 600 clusters of one 512-byte sector, FATs of 3 sectors (FAT12) or 5 (FAT16),
// behind one reserved sector. FAT16 volumes have 4085 clusters at least; the
// table does not mind fewer.
VolumeGeometry geometryOf(FatType type) {
    VolumeGeometry geometry;
    geometry.type = type;
    geometry.sectorsPerFat = type == FatType::fat12 ? 3 : 5;
    geometry.rootEntries = 16;
    geometry.clusterCount = 600;
    geometry.totalSectors = 1 + 2 * geometry.sectorsPerFat + 1 + 600;
    geometry.media = 0xF8;
    return geometry;
}

// An independent reading of one entry of the FAT copy at `fatStart`.
std::uint32_t entryAt(const std::vector<std::uint8_t>& bytes, std::size_t fatStart, FatType type,
                      std::uint32_t cluster) {
    if (type == FatType::fat16) return bytes[fatStart + 2 * cluster] | bytes[fatStart + 2 * cluster + 1] << 8;
    const std::size_t at = fatStart + cluster * 3 / 2;
    return cluster % 2 == 0 ? bytes[at] | (bytes[at + 1] & 0x0F) << 8 : bytes[at] >> 4 | bytes[at + 1] << 4;
}

class FatTableTest : public testing::TestWithParam<FatType> {
protected:
    VolumeGeometry geometry_ = geometryOf(GetParam());
    MemoryBlockStore store_{std::vector<std::uint8_t>(geometry_.volumeSize(), 0)};
    FatTable fat_ = FatTable::load(store_, geometry_).value;
    std::uint32_t endMark() const { return GetParam() == FatType::fat12 ? 0xFFF : 0xFFFF; }
    std::uint32_t badMark() const { return GetParam() == FatType::fat12 ? 0xFF7 : 0xFFF7; }
    // Sets an entry in both FAT copies of an image's bytes, by hand.
    void setEntryIn(std::vector<std::uint8_t>& bytes, std::uint32_t cluster, std::uint32_t value) const {
        for (std::uint32_t copy = 0; copy < 2; ++copy) {
            const std::size_t start = geometry_.fatOffset(copy);
            if (GetParam() == FatType::fat16) {
                bytes[start + 2 * cluster] = static_cast<std::uint8_t>(value);
                bytes[start + 2 * cluster + 1] = static_cast<std::uint8_t>(value >> 8);
                continue;
            }
            const std::size_t at = start + cluster * 3 / 2;
            std::uint32_t pair = bytes[at] | bytes[at + 1] << 8;
            pair = cluster % 2 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | (value & 0xFFF);
            bytes[at] = static_cast<std::uint8_t>(pair);
            bytes[at + 1] = static_cast<std::uint8_t>(pair >> 8);
        }
    }
};

TEST_P(FatTableTest, ChainsAreWrittenToEveryCopyAlike) {
    std::uint32_t previous = 0;
    for (int i = 0; i < 500; ++i) previous = *fat_.allocate(previous);
    ASSERT_EQ(previous, 501u);
    ASSERT_EQ(fat_.commit(store_), DosError::none);
    const auto& bytes = store_.bytes();
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        for (std::uint32_t cluster = 2; cluster < 501; ++cluster) {
            ASSERT_EQ(entryAt(bytes, geometry_.fatOffset(copy), GetParam(), cluster), cluster + 1) << cluster;
        }
        EXPECT_EQ(entryAt(bytes, geometry_.fatOffset(copy), GetParam(), 501), endMark());
        EXPECT_EQ(entryAt(bytes, geometry_.fatOffset(copy), GetParam(), 502), 0u);
    }
    EXPECT_TRUE(std::equal(bytes.begin() + 512, bytes.begin() + 512 + geometry_.fatSize(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(geometry_.fatOffset(1))));
    EXPECT_EQ(fat_.freeCount(), 100u);
}

TEST(Fat12Table, EntriesStraddleTheSectorBoundary) {
    const VolumeGeometry geometry = geometryOf(FatType::fat12);
    MemoryBlockStore store{std::vector<std::uint8_t>(geometry.volumeSize(), 0)};
    FatTable fat = FatTable::load(store, geometry).value;
    // Entry 341 is the one whose 12 bits lie half in the first sector (the
    // high nibble of byte 511) and half in the second (byte 512).
    std::uint32_t previous = 0;
    for (int i = 0; i < 342; ++i) previous = *fat.allocate(previous);  // 2 -> 3 -> ... -> 343
    ASSERT_EQ(fat.commit(store), DosError::none);
    const auto& bytes = store.bytes();
    const std::size_t start = geometry.fatOffset(0);
    EXPECT_EQ(bytes[start + 510], 0x55);  // entry 340 = 341 (155h): low byte
    EXPECT_EQ(bytes[start + 511], 0x61);  // its high nibble 1, and entry 341 = 342 (156h): low nibble 6
    EXPECT_EQ(bytes[start + 512], 0x15);  // entry 341's high byte, in the second sector
    EXPECT_EQ(fat.entry(341), 342u);
    // Freeing the chain from that entry on rewrites both sectors, in both
    // copies, and leaves its neighbour in the first sector as it was.
    ASSERT_EQ(fat.freeChain(341), DosError::none);
    ASSERT_EQ(fat.commit(store), DosError::none);
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        EXPECT_EQ(entryAt(bytes, geometry.fatOffset(copy), FatType::fat12, 340), 341u);
        EXPECT_EQ(entryAt(bytes, geometry.fatOffset(copy), FatType::fat12, 341), 0u);
        EXPECT_EQ(entryAt(bytes, geometry.fatOffset(copy), FatType::fat12, 342), 0u);
    }
}

TEST_P(FatTableTest, RollbackUndoesWhatWasNotCommitted) {
    const std::uint32_t first = *fat_.allocate(0);
    *fat_.allocate(first);
    ASSERT_EQ(fat_.commit(store_), DosError::none);
    const std::vector<std::uint8_t> committed = store_.bytes();
    std::uint32_t previous = first;
    for (int i = 0; i < 50; ++i) previous = *fat_.allocate(previous);
    ASSERT_EQ(fat_.freeChain(first), DosError::none);
    EXPECT_TRUE(fat_.hasChanges());
    ASSERT_EQ(fat_.rollback(store_), DosError::none);
    EXPECT_FALSE(fat_.hasChanges());
    EXPECT_TRUE(store_.bytes() == committed);
    EXPECT_EQ(fat_.freeCount(), 598u);
    EXPECT_EQ(fat_.walk(first, 1000).value, 2u);
}

TEST_P(FatTableTest, AllocationFindsEveryFreeClusterThenReportsNone) {
    std::uint32_t previous = 0;
    for (int i = 0; i < 600; ++i) {
        const auto cluster = fat_.allocate(previous);
        ASSERT_TRUE(cluster) << i;
        previous = *cluster;
    }
    EXPECT_FALSE(fat_.allocate(previous));
    EXPECT_EQ(fat_.freeCount(), 0u);
    ASSERT_EQ(fat_.freeChain(2), DosError::none);
    EXPECT_EQ(fat_.freeCount(), 600u);
}

TEST_P(FatTableTest, WalkReportsEveryKindOfDamage) {
    // A chain 10 -> 11 -> 12 -> 13, whose link from 12 each case damages.
    struct Case {
        std::string name;
        std::uint32_t link;        // what 12 points at
        std::uint64_t limit;
        DosError error;
        std::uint32_t visited;     // when no error
    };
    const std::uint32_t bad = badMark();
    const Case cases[] = {
        {"intact", 13, 100, DosError::none, 4},
        {"limit before the damage", 0, 3, DosError::none, 3},
        {"loop back to the start", 10, 100, DosError::dataError, 0},
        {"loop onto itself", 12, 100, DosError::dataError, 0},
        {"free cluster", 0, 100, DosError::dataError, 0},
        {"reserved cluster 1", 1, 100, DosError::dataError, 0},
        {"past the last cluster", 602, 100, DosError::dataError, 0},
        {"bad cluster mark", bad, 100, DosError::dataError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatTable fat = FatTable::load(store_, geometry_).value;
        std::uint32_t previous = 0;
        for (int i = 0; i < 13; ++i) previous = *fat.allocate(previous);  // 2 .. 14
        ASSERT_EQ(fat.commit(store_), DosError::none);
        // Rebuild the links by hand: 10 -> 11 -> 12 -> link, 13 ends.
        std::vector<std::uint8_t> bytes = store_.bytes();
        setEntryIn(bytes, 12, c.link);
        setEntryIn(bytes, 13, 0xFFFF);
        MemoryBlockStore damaged(bytes);
        FatTable table = FatTable::load(damaged, geometry_).value;
        const auto walked = table.walk(10, c.limit);
        EXPECT_EQ(walked.error, c.error);
        if (c.error == DosError::none) {
            EXPECT_EQ(walked.value, c.visited);
        } else {
            // Freeing a damaged chain frees nothing.
            const std::uint32_t freeBefore = table.freeCount();
            EXPECT_EQ(table.freeChain(10), DosError::dataError);
            EXPECT_EQ(table.freeCount(), freeBefore);
        }
    }
    EXPECT_EQ(fat_.walk(1, 10).error, DosError::dataError);
    EXPECT_EQ(fat_.walk(602, 10).error, DosError::dataError);
    EXPECT_EQ(fat_.walk(0, 10).value, 0u);
}

// Freeing what no chain reaches: the clusters in use that are not marked go,
// the marked ones and the bad ones stay.
TEST_P(FatTableTest, FreeingUnreachedClustersKeepsReachedAndBadOnes) {
    std::uint32_t previous = 0;
    for (int i = 0; i < 5; ++i) previous = *fat_.allocate(previous);  // reached: 2 .. 6
    previous = 0;
    for (int i = 0; i < 3; ++i) previous = *fat_.allocate(previous);  // lost: 7 .. 9
    ASSERT_EQ(fat_.commit(store_), DosError::none);
    std::vector<std::uint8_t> bytes = store_.bytes();
    setEntryIn(bytes, 20, badMark());
    MemoryBlockStore store(bytes);
    FatTable table = FatTable::load(store, geometry_).value;
    std::vector<bool> reached(geometry_.lastCluster() + 1, false);
    for (std::uint32_t cluster = 2; cluster <= 6; ++cluster) reached[cluster] = true;
    const std::uint32_t freeBefore = table.freeCount();
    EXPECT_EQ(table.freeUnreached(reached), 3u);
    EXPECT_EQ(table.freeCount(), freeBefore + 3);
    EXPECT_EQ(table.walk(2, 100).value, 5u);
    for (std::uint32_t cluster = 7; cluster <= 9; ++cluster) EXPECT_EQ(table.entry(cluster), 0u) << cluster;
    EXPECT_EQ(table.entry(20), badMark());
    ASSERT_EQ(table.commit(store), DosError::none);
    EXPECT_EQ(table.freeUnreached(reached), 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, FatTableTest, testing::Values(FatType::fat12, FatType::fat16),
                         [](const auto& param) { return param.param == FatType::fat12 ? "fat12" : "fat16"; });

}  // namespace
}  // namespace dos::fat
