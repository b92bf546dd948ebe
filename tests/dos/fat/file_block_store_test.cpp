// The block store over an image file: exact reads and writes inside the file,
// refusals outside it, read-only opening, and DOS errors for what is no
// ordinary file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dos/fat/file_block_store.h"
#include "support/process.h"

namespace {

using dos::DosError;
using dos::fat::FileBlockStore;

// Stores are opened over a real 4096-byte file of 'a' that the fixture writes afresh for each
// test. FileBlockStore::open gives back a result whose value is the store and whose error is a
// DosError. Its second argument asks for write access, and an open store holds the image against
// conflicting openings until it is destroyed. The tests therefore depend on when each store's
// scope or temporary ends.
class FileBlockStoreTest : public testing::Test {
protected:
    FileBlockStoreTest() { testing_support::writeFile(image_, std::string(4096, 'a')); }
    // Stays declared before image_, whose initialiser calls temp_.path(); the constructor body
    // writes the file after both exist.
    testing_support::TempDir temp_;
    std::filesystem::path image_ = temp_.path() / "disk.img";
};

TEST_F(FileBlockStoreTest, ReadsAndWritesInsideTheFileOnly) {
    auto store = FileBlockStore::open(image_, true);
    ASSERT_TRUE(store.ok());
    EXPECT_EQ(store.value->size(), 4096u);
    EXPECT_TRUE(store.value->writable());
    const std::uint8_t bytes[] = {1, 2, 3};
    // The last offset where three bytes fit: 4093 + 3 = 4096. One further, 4094 + 3 = 4097, passes
    // the end and must be refused whole.
    ASSERT_EQ(store.value->write(4093, bytes), DosError::none);
    std::uint8_t back[3] = {};
    ASSERT_EQ(store.value->read(4093, back), DosError::none);
    EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(bytes)));
    EXPECT_EQ(store.value->write(4094, bytes), DosError::sectorNotFound) << "the image never grows";
    EXPECT_EQ(store.value->read(4094, back), DosError::sectorNotFound);
    // At the largest 64-bit offset, offset + 3 wraps round to 2, so a bounds check on the plain
    // sum would let this read through.
    EXPECT_EQ(store.value->read(~std::uint64_t{0}, back), DosError::sectorNotFound);
    ASSERT_EQ(store.value->flush(), DosError::none);
    EXPECT_EQ(std::filesystem::file_size(image_), 4096u);
    EXPECT_EQ(testing_support::readFile(image_).substr(4093), "\x01\x02\x03");
}

TEST_F(FileBlockStoreTest, AReadOnlyStoreIsWriteProtected) {
    auto store = FileBlockStore::open(image_, false);
    ASSERT_TRUE(store.ok());
    EXPECT_FALSE(store.value->writable());
    const std::uint8_t bytes[] = {1};
    EXPECT_EQ(store.value->write(0, bytes), DosError::writeProtected);
    std::uint8_t back[1] = {};
    EXPECT_EQ(store.value->read(0, back), DosError::none);
    EXPECT_EQ(back[0], 'a');
}

TEST_F(FileBlockStoreTest, OneWriterOrManyReadersAtOnce) {
    {
        auto writer = FileBlockStore::open(image_, true);
        ASSERT_TRUE(writer.ok());
        EXPECT_EQ(FileBlockStore::open(image_, true).error, DosError::sharingViolation);
        EXPECT_EQ(FileBlockStore::open(image_, false).error, DosError::sharingViolation);
    }
    auto reader = FileBlockStore::open(image_, false);
    ASSERT_TRUE(reader.ok());
    // This temporary store is gone at the end of the statement, so the refusal on the next line is
    // due to `reader` alone.
    EXPECT_TRUE(FileBlockStore::open(image_, false).ok());
    EXPECT_EQ(FileBlockStore::open(image_, true).error, DosError::sharingViolation);
    reader.value.reset();
    EXPECT_TRUE(FileBlockStore::open(image_, true).ok());
}

TEST_F(FileBlockStoreTest, WhatIsNoOrdinaryFileIsRefused) {
    std::filesystem::create_directory(temp_.path() / "dir");
    // Nobody opens the other end, so a blocking open for reading would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo((temp_.path() / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        DosError error;
    };
    const Case cases[] = {
        {"missing.img", DosError::fileNotFound},
        {"nodir/disk.img", DosError::fileNotFound},
        {"disk.img/inside", DosError::pathNotFound},
        {"dir", DosError::accessDenied},
        {"fifo", DosError::accessDenied},  // opened without blocking, then refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileBlockStore::open(temp_.path() / c.name, false).error, c.error);
    }
}

}  // namespace
