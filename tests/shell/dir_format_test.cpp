// DIR's line layout, column by column, in local time (TZ fixed to UTC here).

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "shell/dir_format.h"
#include "support/utc_time.h"

namespace shell {
namespace {

// Compares the text DIR prints, character for character, with expected strings for entry lines,
// header, trailer and wide names. The fixture pins TZ to UTC around each test, so the UTC fields
// given here come back unchanged as local time. The formatting functions get their values as
// arguments, so no drive or file has to exist.
std::int64_t at(int year, int month, int day, int hour, int minute) { return testing_support::utc(year, month, day, hour, minute); }

class DirFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied before setenv runs, which may invalidate the pointer from getenv.
        const char* old = std::getenv("TZ");
        oldZone_ = old ? old : "";
        // Tells an unset TZ from an empty one, so that TearDown can restore either.
        hadZone_ = old != nullptr;
        ::setenv("TZ", "UTC", 1);
        // Makes the C library reread TZ; changing the variable alone need not affect conversions.
        tzset();
    }
    void TearDown() override {
        if (hadZone_) {
            ::setenv("TZ", oldZone_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string oldZone_;
    bool hadZone_ = false;
};

TEST_F(DirFormatTest, EntryLinesHaveTheThirtyNineColumnLayout) {
    struct Case {
        // Name and extension take columns 1-12, the size ends at column 21, the date at 31 and the
        // time at 39. A nine-digit size therefore touches the extension. A directory shows <DIR>
        // even with size 4096, and times outside 1980-2107 are clamped to the nearest end.
        dos::DirectoryEntry entry;
        const char* line;
    } cases[] = {
        {{"FOO.DWC", false, false, 12345, at(1987, 3, 17, 9, 5)}, "FOO      DWC    12345   3-17-87   9:05a"},
        {{"README", false, false, 1024, at(1990, 10, 1, 12, 30)}, "README           1024  10-01-90  12:30p"},
        {{"NEW.DWC", false, false, 987654, at(2003, 12, 31, 23, 59)}, "NEW      DWC   987654  12-31-03  11:59p"},
        {{".", true, false, 0, at(1987, 3, 17, 12, 0)}, ".            <DIR>      3-17-87  12:00p"},
        {{"..", true, false, 4096, at(1987, 3, 17, 0, 0)}, "..           <DIR>      3-17-87  12:00a"},
        {{"DOS", true, false, 0, at(2023, 9, 5, 11, 37)}, "DOS          <DIR>      9-05-23  11:37a"},
        {{"EMPTY.T", false, false, 0, at(2000, 1, 2, 13, 1)}, "EMPTY    T          0   1-02-00   1:01p"},
        {{"BIG.ARC", false, false, 999999999, at(2024, 2, 29, 12, 59)}, "BIG      ARC999999999   2-29-24  12:59p"},
        {{"OLD", false, false, 1, at(1970, 1, 1, 0, 0)}, "OLD                 1   1-01-80  12:00a"},
        {{"FUTURE", false, false, 1, at(2200, 6, 1, 8, 0)}, "FUTURE              1  12-31-07  11:59p"},
    };
    for (const Case& c : cases) {
        std::string line = dirEntryLine(c.entry);
        EXPECT_EQ(line, c.line) << c.entry.dosName;
        EXPECT_EQ(line.size(), 39u) << c.entry.dosName;
    }
}

TEST_F(DirFormatTest, HeaderNamesTheDriveAndDirectory) {
    EXPECT_EQ(dirHeader('C', "C:\\WORK"),
              (std::vector<std::string>{"", " Volume in drive C has no label", " Directory of  C:\\WORK", ""}));
    EXPECT_EQ(dirHeader('A', "A:\\"),
              (std::vector<std::string>{"", " Volume in drive A has no label", " Directory of  A:\\", ""}));
    EXPECT_EQ(dirVolumeLines('D'), (std::vector<std::string>{"", " Volume in drive D has no label"}));
}

// The count is right-aligned in nine columns and the free space in ten. Free space stops at
// 999999999, so 1000000000 is the first value changed.
TEST_F(DirFormatTest, TrailerCountsAndClampsFreeSpace) {
    EXPECT_EQ(dirTrailer(5, 21168128), "        5 File(s)  21168128 bytes free");
    EXPECT_EQ(dirTrailer(22, 9216), "       22 File(s)      9216 bytes free");
    EXPECT_EQ(dirTrailer(1, 5'000'000'000'000ULL), "        1 File(s) 999999999 bytes free");
    EXPECT_EQ(clampFreeBytes(999'999'999), 999'999'999u);
    EXPECT_EQ(clampFreeBytes(1'000'000'000), 999'999'999u);
}

TEST_F(DirFormatTest, WideNamesAreTwelveColumns) {
    // The same twelve columns as in an entry line, padded when there is no extension; the dots of
    // ".." do not split it.
    EXPECT_EQ(dirWideName("FOO.DWC"), "FOO      DWC");
    EXPECT_EQ(dirWideName("README"), "README      ");
    EXPECT_EQ(dirWideName(".."), "..          ");
}

}  // namespace
}  // namespace shell
