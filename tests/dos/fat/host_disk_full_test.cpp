// An image on a host disk that fills up (a small tmpfs the test mounts; root
// only, skipped otherwise): the write that meets the full disk reports an
// error, never success, and the file is removed so that the image stays
// clean for fsck.fat.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fat_peers.h"
#include "support/process.h"
#include "volume_helpers.h"

namespace {

using dos::DosError;
using fat_test::pathOf;

class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::filesystem::path& where) : where_(where) {
        std::filesystem::create_directories(where);
        mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string error_;
};

TEST(HostDiskFull, TheWriteThatMeetsAFullHostDiskFailsAndTheFileGoes) {
    SKIP_WITHOUT_FAT_PEERS();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    testing_support::TempDir temp;
    SmallTmpfs disk(temp.path() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    const auto image = temp.path() / "small" / "disk.img";
    fat_test::makeImage(image, fat_test::imageKind("fat12-1440k"), "KAVREN");  // sparse: its data area takes no room

    auto opened = fat_test::openImage(image);
    ASSERT_TRUE(opened.volume);
    auto writer = opened.volume->create(pathOf("BIG.BIN"), 0, {0x5A21, 0x6000});
    ASSERT_TRUE(writer.ok());
    const std::string bytes = fat_test::patternBytes(64 * 1024, 5);
    DosError error = DosError::none;
    std::size_t written = 0;
    for (int chunk = 0; chunk < 20 && error == DosError::none; ++chunk) {
        error = writer.value->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (error == DosError::none) written += bytes.size();
    }
    EXPECT_EQ(error, DosError::writeFault) << "after " << written << " bytes";
    EXPECT_FALSE(writer.value->diskFull()) << "the FAT had room; the host disk had none";
    EXPECT_LT(written, 256u * 1024);
    EXPECT_EQ(writer.value->close(), DosError::writeFault);
    writer.value.reset();
    EXPECT_EQ(opened.volume->stat(pathOf("BIG.BIN")).error, DosError::fileNotFound);
    opened.volume.reset();
    opened.store.reset();

    const fat_test::FsckVerdict verdict = fat_test::fsck(image);
    EXPECT_TRUE(verdict.clean) << verdict.report;
}

}  // namespace
