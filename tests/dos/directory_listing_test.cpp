// Listing host directories under DOS names: hiding, order, attributes and the
// collision rule, and the lookup that leads a DOS name back to its entry.

#include "dos/directory_listing.h"
#include "support/host_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dos/dos_name.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;
using testing_support::dosNameOfHostEntry;
using testing_support::findHostEntry;
using testing_support::listHostDirectory;

// GoogleTest builds a new fixture object for each test, so each one begins with its own empty
// directory and the listings below hold just the names that the test wrote.
class DirectoryListingTest : public ::testing::Test {
protected:
    const fs::path& dir() const { return temp_.path(); }

    // DOS name -> host name, in listing order.
    std::vector<std::pair<std::string, std::string>> listing() const {
        std::vector<std::pair<std::string, std::string>> result;
        const auto entries = listHostDirectory(dir());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so works
        // only in functions returning void. After a failed listing the loop still runs over
        // whatever entries there are.
        EXPECT_TRUE(entries.ok());
        for (const DirectoryEntry& entry : entries.value) result.emplace_back(entry.dosName, entry.longName);
        return result;
    }

private:
    test::TemporaryDirectory temp_;
};

using Listing = std::vector<std::pair<std::string, std::string>>;

TEST_F(DirectoryListingTest, ListsVisibleFilesAndDirectoriesByDosName) {
    writeFile(dir() / "zeta.txt", "12345");
    writeFile(dir() / ".profile");
    fs::create_directories(dir() / "Alpha");
    fs::create_directories(dir() / ".cache");
    writeFile(dir() / "readonly.dat");
    test::makeReadOnly(dir() / "readonly.dat");
    ASSERT_EQ(mkfifo((dir() / "pipe").c_str(), 0600), 0);
    // One link with a target and one without: "gone" is never made, so "broken" leads nowhere and
    // must be left out.
    fs::create_symlink(dir() / "zeta.txt", dir() / "link.txt");
    fs::create_symlink(dir() / "gone", dir() / "broken");

    const auto entries = listHostDirectory(dir());
    ASSERT_TRUE(entries.ok());
    // Eight entries were made and four are left. ASSERT stops the test here if the count differs,
    // since the lines below index up to 3.
    ASSERT_EQ(entries.value.size(), 4u);  // no dot-files, no FIFO, no broken link
    EXPECT_EQ(entries.value[0].dosName, "ALPHA");
    EXPECT_TRUE(entries.value[0].isDirectory);
    EXPECT_EQ(entries.value[1].dosName, "LINK.TXT");
    // The size is that of the target, the five bytes "12345" in zeta.txt, and not that of the link
    // itself.
    EXPECT_EQ(entries.value[1].size, 5u);
    EXPECT_EQ(entries.value[2].dosName, "READONLY.DAT");
    EXPECT_TRUE(entries.value[2].readOnly);
    EXPECT_EQ(entries.value[3].dosName, "ZETA.TXT");
    EXPECT_EQ(entries.value[3].longName, "zeta.txt");
    EXPECT_FALSE(entries.value[3].readOnly);
    EXPECT_EQ(entries.value[3].size, 5u);
    EXPECT_GT(entries.value[3].modified, 0);
}

TEST_F(DirectoryListingTest, NamesEqualButForCaseGetTailsInByteOrder) {
    for (const char* name : {"a.txt", "A.TXT", "A.txt"}) writeFile(dir() / name);
    // 'T' (0x54) sorts before 't' (0x74) and 'A' before 'a', so the order is A.TXT, A.txt, a.txt.
    // The first keeps the plain name and the others get ~2 and ~3. The host file system must tell
    // case apart, or the three would be one file.
    EXPECT_EQ(listing(), (Listing{{"A.TXT", "A.TXT"}, {"A~2.TXT", "A.txt"}, {"A~3.TXT", "a.txt"}}));
}

TEST_F(DirectoryListingTest, TailSkipsANameAnotherEntryHas) {
    for (const char* name : {"a.txt", "A.TXT", "A~2.TXT"}) writeFile(dir() / name);
    // a.txt comes after A.TXT and would get ~2, but a file really bears the name A~2.TXT, so the
    // number moves on to ~3.
    EXPECT_EQ(listing(), (Listing{{"A.TXT", "A.TXT"}, {"A~2.TXT", "A~2.TXT"}, {"A~3.TXT", "a.txt"}}));
}

TEST_F(DirectoryListingTest, AliasClashingWithARealNameIsSettledByteWise) {
    // "LONGFILENAME.TXT" sorts before "LONG~0IK.TXT" ('F' < '~'), so it keeps
    // the alias and the host file really named LONG~0IK.TXT gets the tail.
    writeFile(dir() / "LONGFILENAME.TXT", "long");
    writeFile(dir() / "LONG~0IK.TXT", "real");
    // The tail takes the place of the last two characters when the stem is already eight long:
    // LONG~0IK becomes LONG~0 and then ~2.
    EXPECT_EQ(listing(), (Listing{{"LONG~0IK.TXT", "LONGFILENAME.TXT"}, {"LONG~0~2.TXT", "LONG~0IK.TXT"}}));
    // An exact match on the host name is not enough for the lookup: a file LONG~0IK.TXT exists,
    // yet that DOS name belongs to LONGFILENAME.TXT.
    EXPECT_EQ(findHostEntry(dir(), "LONG~0IK.TXT"), dir() / "LONGFILENAME.TXT");
    EXPECT_EQ(findHostEntry(dir(), "LONG~0~2.TXT"), dir() / "LONG~0IK.TXT");
}

TEST_F(DirectoryListingTest, HashClashBetweenTwoLongNames) {
    // Same name but for case: same hash, same alias.
    writeFile(dir() / "Long Name.txt");
    writeFile(dir() / "long name.txt");
    const std::string alias = shortNameOf("long name.txt");
    // Works out the tailed alias from the alias itself, so that no hash is spelled out here.
    // Characters 6 and 7, the end of an eight-character stem, give way to ~2, and the extension
    // from position 8 on stays.
    const std::string tailed = alias.substr(0, 6) + "~2" + alias.substr(8);
    EXPECT_EQ(listing(), (Listing{{alias, "Long Name.txt"}, {tailed, "long name.txt"}}));
}

TEST_F(DirectoryListingTest, FindHostEntryLeadsEveryListedNameBack) {
    // The set mixes case variants, device names, a name with two dots, a UTF-8 name, and "a~2"
    // beside "A", so that plain names, aliases and tails all have to lead back.
    for (const char* name : {"readme.txt", "README.TXT", "My Documents", "con", "con.txt", "x.y.z", "ABC", "abc",
                             "\xC3\xA9t\xC3\xA9", "a~2", "A"}) {
        writeFile(dir() / name);
    }
    for (const auto& [dosName, hostName] : listing()) {
        EXPECT_EQ(findHostEntry(dir(), dosName), dir() / hostName) << dosName;
        EXPECT_EQ(dosNameOfHostEntry(dir(), hostName), dosName) << hostName;
    }
    EXPECT_EQ(findHostEntry(dir(), "NOPE.TXT"), std::nullopt);
    // A directory that is not there gives the same empty answer as a name that is not there.
    EXPECT_EQ(findHostEntry(dir() / "missing", "A"), std::nullopt);
    writeFile(dir() / ".hidden");
    EXPECT_EQ(dosNameOfHostEntry(dir(), ".hidden"), shortNameOf(".hidden"));  // hidden, but named
    EXPECT_EQ(dosNameOfHostEntry(dir(), ".kavren+temp-staged-1.tmp"), std::nullopt);
    // A name of 12 bytes or fewer, which a member may bear, is never taken for one.
    writeFile(dir() / ".kavren-st");
    // The name has 10 bytes, so it is within the limit of 12 and gets a DOS name just as .hidden
    // does.
    EXPECT_EQ(dosNameOfHostEntry(dir(), ".kavren-st"), shortNameOf(".kavren-st"));
}

TEST_F(DirectoryListingTest, MissingDirectoryOrFileIsPathNotFound) {
    writeFile(dir() / "file");
    EXPECT_EQ(listHostDirectory(dir() / "missing").error, DosError::pathNotFound);
    // A plain file in the place of a directory gives the same error as nothing at all.
    EXPECT_EQ(listHostDirectory(dir() / "file").error, DosError::pathNotFound);
}

TEST(AssignDosNames, DependsOnNamesNotOnOrder) {
    const std::vector<std::string> forward{"b.txt", "B.TXT", "longfilename.txt", "LongFileName.Txt"};
    const std::vector<std::string> backward(forward.rbegin(), forward.rend());
    std::vector<std::string> reversedNames = assignDosNames(backward);
    // Each result stands at the index of its input name, so turning the results round lines them
    // up with the forward order.
    std::reverse(reversedNames.begin(), reversedNames.end());
    EXPECT_EQ(assignDosNames(forward), reversedNames);
    // Upper case sorts first, so B.TXT and LongFileName.Txt keep the plain forms although they
    // come second in the input.
    EXPECT_EQ(assignDosNames(forward), (std::vector<std::string>{"B~2.TXT", "B.TXT", "LONG~0~2.TXT", "LONG~0IK.TXT"}));
}

}  // namespace
}  // namespace dos
