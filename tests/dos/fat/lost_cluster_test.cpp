// Lost clusters: a program killed (SIGKILL) while it writes a file in an
// image leaves the clusters it took in the FAT and in no directory entry,
// which fsck.fat reports. freeLostClusters() frees exactly those: fsck.fat
// finds the image clean afterwards, every file and directory reads back as
// before, and the free space is what it was before the killed write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "fat_peers.h"
#include "support/process.h"
#include "volume_helpers.h"

namespace {

namespace fs = std::filesystem;
using dos::DosError;
using fat_test::pathOf;

// What the image holds before the killed write, by path.
const std::map<std::string, std::string>& keptFiles() {
    static const std::map<std::string, std::string> files = {
        {"A.TXT", fat_test::patternBytes(3000, 1)},
        {"EMPTY.TXT", ""},
        {"SUB/B.BIN", fat_test::patternBytes(20000, 2)},
        {"SUB/DEEP/C.BIN", fat_test::patternBytes(9000, 3)},
    };
    return files;
}

void fill(const fs::path& image) {
    auto opened = fat_test::openImage(image);
    ASSERT_EQ(opened.volume->makeDirectory(pathOf("SUB"), {0x5A21, 0x6000}), DosError::none);
    ASSERT_EQ(opened.volume->makeDirectory(pathOf("SUB/DEEP"), {0x5A21, 0x6000}), DosError::none);
    for (const auto& [path, bytes] : keptFiles()) {
        ASSERT_EQ(fat_test::writeWhole(*opened.volume, path, bytes), DosError::none) << path;
    }
}

// A child process writes `bytes` into a new file at `path` and is killed by
// SIGKILL before it closes it.
void killedWhileWriting(const fs::path& image, const std::string& path, std::size_t bytes) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = dos::fat::FileBlockStore::open(image, true);
        if (!store) _exit(2);
        auto opening = dos::fat::FatVolume::open(*store.value);
        if (!opening.ok()) _exit(3);
        auto writer = opening.volume->create(pathOf(path), 0, {0x5A21, 0x6000});
        if (!writer) _exit(4);
        const std::string chunk = fat_test::patternBytes(4096, 9);
        for (std::size_t done = 0; done < bytes; done += chunk.size()) {
            if (writer.value->write(std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size())) !=
                DosError::none) {
                _exit(5);
            }
        }
        raise(SIGKILL);
        _exit(6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended with status " << status;
}

struct KilledWrite {
    const char* name;
    std::string path;  // of the file being written when the writer was killed
    std::size_t bytes;
    bool fatCopiesDiffer = false;  // the second FAT copy also holds a chain the first does not (a kill between copies)
};

TEST(LostClusters, AWriterKilledMidFileLeavesClustersThatAreFreed) {
    SKIP_WITHOUT_FAT_PEERS();
    const KilledWrite writes[] = {
        {"in the root", "KILLED.BIN", 40000},
        {"in a subdirectory", "SUB/DEEP/KILLED.BIN", 40000},
        {"one cluster", "SUB/KILLED.BIN", 100},
        {"FAT copies differ", "KILLED.BIN", 40000, true},
    };
    for (const fat_test::ImageKind& kind : {fat_test::imageKind("fat12-360k"), fat_test::imageKind("fat16-16m")}) {
        for (const KilledWrite& write : writes) {
            SCOPED_TRACE(kind.name + ", " + write.name);
            testing_support::TempDir dir;
            const fs::path image = dir.path() / "disk.img";
            fat_test::makeImage(image, kind);
            fill(image);
            std::uint64_t freeBefore = 0;
            {
                auto opened = fat_test::openImage(image);
                freeBefore = opened.volume->freeBytes();
            }
            killedWhileWriting(image, write.path, write.bytes);
            if (write.fatCopiesDiffer) {
                // The last cluster, taken in the second copy only: far from every
                // chain, so no sector the repair frees anything in covers it.
                std::uint32_t last = 0;
                {
                    auto opened = fat_test::openImage(image, false);
                    last = opened.volume->geometry().lastCluster();
                }
                fat_test::setFatEntry(image, last, 0xFFFF, 1);
            }
            ASSERT_FALSE(fat_test::fsck(image).clean) << "the killed writer left nothing to repair";

            auto opened = fat_test::openImage(image);
            const std::uint64_t clusterSize = opened.volume->geometry().clusterSize();
            const auto freed = opened.volume->freeLostClusters();
            ASSERT_EQ(freed.error, DosError::none);
            const std::uint64_t written = (write.bytes + 4095) / 4096 * 4096;  // whole chunks
            EXPECT_EQ(freed.value, (written + clusterSize - 1) / clusterSize);
            EXPECT_EQ(opened.volume->freeBytes(), freeBefore);
            EXPECT_EQ(opened.volume->freeLostClusters().value, 0u) << "a second pass found more";
            for (const auto& [path, bytes] : keptFiles()) {
                const auto read = fat_test::readWhole(*opened.volume, path);
                ASSERT_EQ(read.error, DosError::none) << path;
                EXPECT_TRUE(read.value == bytes) << path;
            }
            opened.volume.reset();
            opened.store.reset();
            const fat_test::FsckVerdict verdict = fat_test::fsck(image);
            EXPECT_TRUE(verdict.clean) << verdict.report;
        }
    }
}

// Chains lost before (an old diskette's, which CHKDSK would save as files)
// are kept when freeLostClusters() is told them: only what a later killed
// writer left is freed.
TEST(LostClusters, ChainsLostBeforeStayWhenKept) {
    SKIP_WITHOUT_FAT_PEERS();
    testing_support::TempDir dir;
    const fs::path image = dir.path() / "disk.img";
    fat_test::makeImage(image, fat_test::imageKind("fat12-1440k"));
    fill(image);
    killedWhileWriting(image, "OLD.BIN", 8192);
    std::vector<bool> lostBefore;
    std::uint64_t freeWithOldChain = 0;
    {
        auto opened = fat_test::openImage(image);
        auto lost = opened.volume->lostClusters();
        ASSERT_EQ(lost.error, DosError::none);
        lostBefore = lost.value;
        freeWithOldChain = opened.volume->freeBytes();
    }
    const auto oldChain = static_cast<std::size_t>(std::count(lostBefore.begin(), lostBefore.end(), true));
    ASSERT_GT(oldChain, 0u);
    killedWhileWriting(image, "SUB/NEW.BIN", 20000);

    auto opened = fat_test::openImage(image);
    const auto freed = opened.volume->freeLostClusters(lostBefore);
    ASSERT_EQ(freed.error, DosError::none);
    EXPECT_GT(freed.value, 0u);
    EXPECT_EQ(opened.volume->freeBytes(), freeWithOldChain) << "exactly the new chain was freed";
    auto lostAfter = opened.volume->lostClusters();
    ASSERT_EQ(lostAfter.error, DosError::none);
    EXPECT_TRUE(lostAfter.value == lostBefore) << "the old chain is as it was";
}

// On an image without lost clusters nothing is written.
TEST(LostClusters, ACleanImageIsLeftByteForByte) {
    SKIP_WITHOUT_FAT_PEERS();
    testing_support::TempDir dir;
    const fs::path image = dir.path() / "disk.img";
    fat_test::makeImage(image, fat_test::imageKind("fat12-1440k"));
    fill(image);
    const std::vector<std::uint8_t> before = fat_test::fileBytes(image);
    {
        auto opened = fat_test::openImage(image);
        const auto freed = opened.volume->freeLostClusters();
        EXPECT_EQ(freed.error, DosError::none);
        EXPECT_EQ(freed.value, 0u);
    }
    EXPECT_TRUE(fat_test::fileBytes(image) == before);
}

}  // namespace
