// Host files as the archivers see them through DOS: read-only files,
// directories that take no new entries (for root too), opening only ordinary
// files, and telling whether two names are one file.

#include "tools/common/host_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/process.h"
#include "tools/common/unique_fd.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// One host entry made by `make` at `path`, and what DOS says of it.
struct EntryCase {
    // Becomes the last part of the test's name through the generator at the instantiation, so it
    // uses only letters and underscores.
    const char* name;
    std::function<void(const fs::path&)> make;
    // Expected from isReadOnlyFile, which is asked about directories as well: the directory
    // without write permission counts as read-only.
    bool readOnly;
    bool takesNewEntries;
};

// GoogleTest finds this function by its name and parameter type and uses it to show the parameter;
// without it a failure would print the struct's raw bytes.
void PrintTo(const EntryCase& entry, std::ostream* out) { *out << entry.name; }

void ordinaryFile(const fs::path& path) { testing_support::writeFile(path, "x"); }
// The mode is changed after the contents are written, because a file already at 0444 could refuse
// the write.
void readOnlyFile(const fs::path& path) {
    ordinaryFile(path);
    chmod(path.c_str(), 0444);
}
void directory(const fs::path& path) { fs::create_directory(path); }
void readOnlyDirectory(const fs::path& path) {
    directory(path);
    chmod(path.c_str(), 0555);
}
// Leaves the path without an entry, for the missing case, where both answers must be false.
void nothing(const fs::path&) {}

class DosAttributes : public testing::TestWithParam<EntryCase> {};

// Modes 0444 and 0555 lack the owner's write bit, and that alone separates them from the ordinary
// cases. A plain file takes no new entries whatever its mode, since it is no directory.
TEST_P(DosAttributes, FollowOwnerWritePermission) {
    TempDir temp;
    fs::path entry = temp.path() / "entry";
    GetParam().make(entry);
    EXPECT_EQ(tools::isReadOnlyFile(entry), GetParam().readOnly);
    EXPECT_EQ(tools::directoryTakesNewEntries(entry), GetParam().takesNewEntries);
}

INSTANTIATE_TEST_SUITE_P(Entries, DosAttributes,
                         testing::Values(EntryCase{"ordinary_file", ordinaryFile, false, false},
                                         EntryCase{"read_only_file", readOnlyFile, true, false},
                                         EntryCase{"directory", directory, false, true},
                                         EntryCase{"read_only_directory", readOnlyDirectory, true, false},
                                         EntryCase{"missing", nothing, false, false}),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(OpenOrdinaryFile, ReadsAnOrdinaryFileAndRefusesEverythingElseWithoutWaiting) {
    TempDir temp;
    testing_support::writeFile(temp.path() / "FILE.TXT", "contents");
    // The link points to an ordinary file and must open like it: what counts is the file reached,
    // not the link.
    fs::create_symlink(temp.path() / "FILE.TXT", temp.path() / "LINK.TXT");
    fs::create_directory(temp.path() / "DIR");
    ASSERT_EQ(mkfifo((temp.path() / "FIFO").c_str(), 0644), 0);   // no writer: a blocking open would hang

    for (const char* name : {"FILE.TXT", "LINK.TXT"}) {
        SCOPED_TRACE(name);
        auto fd = tools::openOrdinaryFile(temp.path() / name);
        ASSERT_TRUE(fd) << dos::describe(fd.error);
        // Takes over the descriptor so that it is closed at the end of each pass, even if a check
        // fails.
        tools::UniqueFd owned(fd.value);
        // Zero-filled and larger than the 8 bytes of "contents", so the text read is terminated
        // for the string comparison.
        char buffer[16] = {};
        EXPECT_EQ(read(owned.get(), buffer, sizeof buffer), 8);   // blocking reads again
        EXPECT_STREQ(buffer, "contents");
    }
    // A FIFO and a directory exist but are refused with accessDenied; only the name with nothing
    // behind it gives fileNotFound.
    EXPECT_EQ(tools::openOrdinaryFile(temp.path() / "FIFO").error, dos::DosError::accessDenied);
    EXPECT_EQ(tools::openOrdinaryFile(temp.path() / "DIR").error, dos::DosError::accessDenied);
    EXPECT_EQ(tools::openOrdinaryFile(temp.path() / "MISSING").error, dos::DosError::fileNotFound);
}

TEST(FileIdentity, IsTheSameForEveryNameAndDescriptorOfOneFile) {
    TempDir temp;
    fs::path file = temp.path() / "A.TXT";
    testing_support::writeFile(file, "a");
    fs::create_hard_link(file, temp.path() / "HARD.TXT");
    // The copy has the same bytes but is a file of its own, so its identity must differ: contents
    // play no part.
    fs::copy_file(file, temp.path() / "COPY.TXT");
    auto fd = tools::openOrdinaryFile(file);
    ASSERT_TRUE(fd);
    tools::UniqueFd owned(fd.value);

    // Checked first because two empty results would compare equal and let the comparisons below
    // pass without proving anything.
    ASSERT_TRUE(tools::identityOf(file));
    EXPECT_EQ(tools::identityOf(temp.path() / "HARD.TXT"), tools::identityOf(file));
    EXPECT_EQ(tools::identityOf(owned.get()), tools::identityOf(file));
    EXPECT_NE(tools::identityOf(temp.path() / "COPY.TXT"), tools::identityOf(file));
    EXPECT_FALSE(tools::identityOf(temp.path() / "MISSING"));
    // An invalid descriptor gives an empty identity, just as a missing path does.
    EXPECT_FALSE(tools::identityOf(-1));
}

}  // namespace
