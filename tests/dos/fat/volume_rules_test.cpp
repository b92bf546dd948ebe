// The rules of the volume that need no peer program, on the fixture images in
// memory: open files held against changes, writer handles, attributes and
// times, and a store that fails on cue, which must never end in a reported
// success.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "volume_helpers.h"

namespace {

using namespace dos::fat;
using dos::DosError;
using fat_test::pathOf;

// Packed as DOS stores it: years since 1980 from bit 9, month from bit 5 and day below; then hours
// from bit 11, minutes from bit 5 and two-second units below. The results are 5C69h and 73C0h.
constexpr DosTimestamp kStamp{static_cast<std::uint16_t>(46 << 9 | 3 << 5 | 9), static_cast<std::uint16_t>(14 << 11 | 30 << 5)};

// The framework builds a new fixture object for each test, so each starts from its own copy of the
// image and no change reaches the next test or the file on disk.
class VolumeRules : public testing::Test {
protected:
    fat_test::MemoryVolume opened_ = fat_test::openBytes(fat_test::fixtureImage("fat12-basic.img"));
    FatVolume& volume() { return *opened_.volume; }
};

TEST_F(VolumeRules, AFileBeingReadCannotBeChanged) {
    auto reader = volume().openForReading(pathOf("DATA.BIN"));
    ASSERT_TRUE(reader.ok());
    // The lower-case name must reach the same file, which makes this a second hold on it and not
    // merely another open file.
    auto second = volume().openForReading(pathOf("data.bin"));
    ASSERT_TRUE(second.ok()) << "readers share";
    EXPECT_EQ(volume().remove(pathOf("DATA.BIN")), DosError::sharingViolation);
    EXPECT_EQ(volume().rename(pathOf("DATA.BIN"), pathOf("D.BIN")), DosError::sharingViolation);
    EXPECT_EQ(volume().create(pathOf("DATA.BIN"), 0, kStamp).error, DosError::sharingViolation);
    ASSERT_EQ(fat_test::writeWhole(volume(), "T.TMP", "new"), DosError::none);
    // The source is free here; it is the held target that must block the replacement.
    EXPECT_EQ(volume().rename(pathOf("T.TMP"), pathOf("DATA.BIN"), ExistingTarget::replace),
              DosError::sharingViolation);
    // Destroying a reader is what releases its hold. Holds are counted per reader, so the file
    // becomes removable only after the second one goes as well.
    reader.value.reset();
    EXPECT_EQ(volume().remove(pathOf("DATA.BIN")), DosError::sharingViolation) << "the second reader still holds it";
    second.value.reset();
    EXPECT_EQ(volume().remove(pathOf("DATA.BIN")), DosError::none);
}

TEST_F(VolumeRules, AFileBeingWrittenIsHeldAlone) {
    auto writer = volume().create(pathOf("NEW.TXT"), 0, kStamp);
    ASSERT_TRUE(writer.ok());
    // Even readers are kept out while the writer is open, unlike the sharing between readers
    // above.
    EXPECT_EQ(volume().openForReading(pathOf("NEW.TXT")).error, DosError::sharingViolation);
    EXPECT_EQ(volume().create(pathOf("NEW.TXT"), 0, kStamp).error, DosError::sharingViolation);
    EXPECT_EQ(volume().remove(pathOf("NEW.TXT")), DosError::sharingViolation);
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    ASSERT_EQ(writer.value->write(bytes), DosError::none);
    EXPECT_EQ(writer.value->size(), 3u);
    ASSERT_EQ(writer.value->close(), DosError::none);
    // A closed writer refuses further use instead of quietly succeeding, and the failed write must
    // not change the content read back below.
    EXPECT_EQ(writer.value->close(), DosError::invalidHandle);
    EXPECT_EQ(writer.value->write(bytes), DosError::invalidHandle);
    auto read = fat_test::readWhole(volume(), "NEW.TXT");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value, "abc");
}

TEST_F(VolumeRules, AWriterThatGoesUnclosedKeepsWhatItWrote) {
    {
        auto writer = volume().create(pathOf("SUB/GONE.TXT"), 0, kStamp);
        ASSERT_TRUE(writer.ok());
        const std::uint8_t bytes[] = {'x', 'y'};
        // There is no close here: leaving the scope destroys the writer, which must still record
        // the size and the clusters. Otherwise the two bytes would not be found afterwards.
        ASSERT_EQ(writer.value->write(bytes), DosError::none);
    }
    auto read = fat_test::readWhole(volume(), "SUB/GONE.TXT");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value, "xy");
}

TEST_F(VolumeRules, NewFilesGetTheirAttributesTheArchiveBitAndTheirTime) {
    ASSERT_EQ(fat_test::writeWhole(volume(), "~KV1.TMP", "staged", 4096, attribute::hidden, kStamp), DosError::none);
    auto entry = volume().stat(pathOf("~KV1.TMP"));
    ASSERT_TRUE(entry.ok());
    // Creation adds the archive bit to the attributes it was given.
    EXPECT_EQ(entry.value.attributes, attribute::hidden | attribute::archive);
    EXPECT_EQ(entry.value.modified, kStamp);

    // Created with an all-zero stamp, so the time found at the end can only come from the later
    // call, which has to precede the close.
    auto writer = volume().create(pathOf("LATE.TXT"), 0, {});
    ASSERT_TRUE(writer.ok());
    writer.value->setTimestamp(kStamp);
    ASSERT_EQ(writer.value->close(), DosError::none);
    EXPECT_EQ(volume().stat(pathOf("LATE.TXT")).value.modified, kStamp);

    // Three refusals with one error: asking for a directory through file creation, creating a file
    // over an existing directory, and the root, which has no name to create.
    EXPECT_EQ(volume().create(pathOf("BAD.TXT"), attribute::directory, kStamp).error, DosError::accessDenied);
    EXPECT_EQ(volume().create(pathOf("SUB"), 0, kStamp).error, DosError::accessDenied);
    EXPECT_EQ(volume().create({}, 0, kStamp).error, DosError::accessDenied);
}

TEST_F(VolumeRules, AttributesAndTimesChangeOnFilesAndDirectories) {
    ASSERT_EQ(volume().setAttributes(pathOf("SUB"), attribute::hidden), DosError::none);
    // The directory bit was not passed in, yet it must stay, or the entry would turn into a file.
    EXPECT_EQ(volume().stat(pathOf("SUB")).value.attributes, attribute::directory | attribute::hidden);
    EXPECT_TRUE(volume().list(pathOf("SUB")).ok()) << "still a directory";
    ASSERT_EQ(volume().setAttributes(pathOf("README.TXT"), attribute::readOnly | attribute::system), DosError::none);
    // The new attributes replace the old ones and no archive bit is added, unlike on creation.
    EXPECT_EQ(volume().stat(pathOf("README.TXT")).value.attributes, attribute::readOnly | attribute::system);
    EXPECT_EQ(volume().setAttributes(pathOf("README.TXT"), attribute::directory), DosError::accessDenied);
    EXPECT_EQ(volume().setAttributes(pathOf("README.TXT"), attribute::volumeLabel), DosError::accessDenied);
    EXPECT_EQ(volume().setAttributes({}, 0), DosError::accessDenied);
    EXPECT_EQ(volume().setAttributes(pathOf("NOPE"), 0), DosError::fileNotFound);
    ASSERT_EQ(volume().setTimestamp(pathOf("SUB/INNER.TXT"), kStamp), DosError::none);
    EXPECT_EQ(volume().stat(pathOf("SUB/INNER.TXT")).value.modified, kStamp);
    EXPECT_EQ(volume().setTimestamp(pathOf("SUB/NOPE"), kStamp), DosError::fileNotFound);
    // The label is no file: it cannot be found, changed or removed.
    EXPECT_EQ(volume().stat(pathOf("FIXTURE")).error, DosError::fileNotFound);
    EXPECT_EQ(volume().remove(pathOf("FIXTURE")), DosError::fileNotFound);
}

TEST_F(VolumeRules, NamesStartingWithE5hAreStoredAs05h) {
    // In a directory entry a first byte of E5h marks a deleted file, so a name that really starts
    // with it needs the substitute. The literal is split because the hex escape would otherwise
    // take in the A, B and C as digits.
    const std::string name = "\xE5" "ABC.TXT";
    ASSERT_EQ(fat_test::writeWhole(volume(), name, "e5"), DosError::none);
    auto listed = volume().list({});
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value.back().name, name);
    EXPECT_TRUE(fat_test::readWhole(volume(), name).ok());
    const auto& bytes = opened_.store->bytes();
    const auto& geometry = volume().geometry();
    const auto root = bytes.begin() + static_cast<std::ptrdiff_t>(geometry.rootOffset());
    // The stored form has no dot: eight name bytes padded with spaces, then three for the
    // extension. All of these are below 80h, so comparing them with unsigned bytes works whether
    // or not `char` is signed.
    const std::string stored = "\x05" "ABC    TXT";
    // The search covers the root directory area alone, and returning its end means not found.
    EXPECT_NE(std::search(root, root + static_cast<std::ptrdiff_t>(geometry.rootSize()), stored.begin(), stored.end()),
              root + static_cast<std::ptrdiff_t>(geometry.rootSize()));
}

// Fails the write with the given number (counted from 0) and every later one,
// as a medium that goes bad does.
class FailingStore : public MemoryBlockStore {
public:
    FailingStore(std::vector<std::uint8_t> bytes, int failAt) : MemoryBlockStore(std::move(bytes)), failAt_(failAt) {}
    DosError write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        // Refused writes are counted too and never reach the memory, so the image stays as the
        // last successful write left it. With `failAt` 0 even the first write fails.
        if (writes_++ >= failAt_) {
            failedSinceAsked_ = everFailed_ = true;
            return DosError::writeFault;
        }
        return MemoryBlockStore::write(offset, bytes);
    }
    bool everFailed() const { return everFailed_; }
    // Reading the flag clears it, so each answer covers only the time since the previous call.
    // `everFailed` keeps its value for the whole run.
    bool failedSinceAsked() { return std::exchange(failedSinceAsked_, false); }

private:
    int failAt_;
    int writes_ = 0;
    bool failedSinceAsked_ = false;
    bool everFailed_ = false;
};

TEST(FailingStore, AChangeWhoseWriteFailedNeverReportsSuccess) {
    // One run of changes for every place the store can first fail at; each
    // change during which a write failed must return an error.
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE("writes fail from number " + std::to_string(failAt));
        FailingStore store(fat_test::fixtureImage("fat12-basic.img"), failAt);
        auto opening = FatVolume::open(store);
        // This must hold for `failAt` 0 as well, so opening a volume may not depend on a
        // successful write.
        ASSERT_TRUE(opening.ok());
        FatVolume& volume = *opening.volume;
        // The order matters: the new directory receives DATA.BIN, and moving SUB/DEEP to the root
        // then carries both along, which gives the path checked at the end. After an early failure
        // the later changes still run on whatever is left and may fail for other reasons.
        const std::function<DosError()> changes[] = {
            [&] { return fat_test::writeWhole(volume, "SUB/NEW.BIN", std::string(3000, 'n'), 700); },
            [&] { return volume.makeDirectory(pathOf("SUB/DEEP/NEWDIR"), kStamp); },
            [&] { return volume.rename(pathOf("DATA.BIN"), pathOf("SUB/DEEP/NEWDIR/DATA.BIN")); },
            [&] { return volume.rename(pathOf("SUB/DEEP"), pathOf("DEEP")); },
            [&] { return fat_test::writeWhole(volume, "~KV.TMP", "staged", 4096, attribute::hidden); },
            [&] { return volume.rename(pathOf("~KV.TMP"), pathOf("README.TXT"), ExistingTarget::replace); },
            [&] { return volume.remove(pathOf("SUB/INNER.TXT")); },
            [&] { return volume.setAttributes(pathOf("EMPTY.TXT"), attribute::readOnly); },
            [&] { return volume.removeDirectory(pathOf("SUB/NOPE")); },
        };
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            const DosError error = changes[i]();
            // The check goes one way only: an error without a failed write is allowed, as with the
            // last change, whose directory does not exist. Asking after each change also clears
            // the flag for the next.
            if (store.failedSinceAsked()) {
                EXPECT_NE(error, DosError::none) << "change " << i;
            }
        }
        if (!store.everFailed()) {
            // No write of this run failed: every place has been tried.
            EXPECT_TRUE(fat_test::readWhole(volume, "DEEP/NEWDIR/DATA.BIN").ok());
            // In the first clean run `failAt` equals the number of writes the changes make.
            // Requiring more than 20 guards against a sequence that fails early for another reason
            // and hardly writes, which would pass without testing much.
            EXPECT_GT(failAt, 20);
            break;
        }
    }
}

}  // namespace
