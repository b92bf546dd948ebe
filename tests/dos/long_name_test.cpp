// The long-name services: a search that reports each entry's host name, and
// opening or staging by a long name within a directory, under the bytes given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "dos/dos_name.h"
#include "dos/member_name_rule.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Files go into the host folder "out" under the D: folder, and one session reaches them as OUT.
// The tests compare three views of an entry: the host name, the alias shortNameOf computes for it,
// and the long name passed through Named::longName. Writes made through the session are checked by
// reading the host folder directly, and files made on the host are looked up through the session.
// The last test needs no files: it checks the rule that sorts stored names into DOS names, long
// names and refusals.
class LongNameTest : public test::OneDriveFixture {
protected:
    LongNameTest() { fs::create_directories(d() / "out"); }
};

TEST_F(LongNameTest, TheSearchReportsEveryEntrysHostName) {
    for (const char* name : {"name.tar.gz", "MiXeD.TxT", "README.TXT", "My Old Archives", ".profile"}) {
        writeFile(d() / "out" / name, name);
    }
    auto found = session().find("D:\\OUT\\*.*", false, true);
    ASSERT_TRUE(found);
    std::map<std::string, std::string> longByDos;
    // Keyed by DOS name, so two entries sharing an alias would collapse into one and the size
    // check below would fail.
    for (const DirectoryEntry& entry : found.value) longByDos[entry.dosName] = entry.longName;
    EXPECT_EQ(longByDos.size(), 5u);
    // operator[] gives an empty string for an absent key, so a wrong alias shows up as a mismatch.
    EXPECT_EQ(longByDos[shortNameOf("name.tar.gz")], "name.tar.gz");
    EXPECT_EQ(longByDos["MIXED.TXT"], "MiXeD.TxT");
    EXPECT_EQ(longByDos["README.TXT"], "README.TXT");
    EXPECT_EQ(longByDos[shortNameOf("My Old Archives")], "My Old Archives");
    EXPECT_EQ(longByDos[shortNameOf(".profile")], ".profile");
    // Without asking for hidden entries, a dot-file is not listed.
    auto plain = session().find("D:\\OUT\\*.*", false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value.size(), 4u);
}

TEST_F(LongNameTest, CreatesUnderTheBytesGivenAndDosSeesTheAlias) {
    // Files of earlier rounds stay in the folder, so each later alias has to work beside them.
    // "verylongname" has exactly 12 characters, the most a long name may have.
    for (const char* name : {"name.tar.gz", "verylongname", "a.b.c", ".profile", "MiXeD.TxT", "CON", "nul.txt"}) {
        SCOPED_TRACE(name);
        {
            // The handle lives only in this inner block, so it is gone before the host side reads
            // the content.
            auto file = session().open(Named::longName("OUT", name), OpenMode::write);
            ASSERT_TRUE(file) << describe(file.error);
            EXPECT_FALSE(file.value.isDevice());
            ASSERT_EQ(file.value.write(std::string("content of ") + name), DosError::none);
        }
        struct stat info {};
        // lstat does not follow a symbolic link, so the check is about the entry itself.
        ASSERT_EQ(lstat((d() / "out" / name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));  // a file, never the device
        EXPECT_EQ(readFile(d() / "out" / name), std::string("content of ") + name);
        // DOS reaches it under its alias (or its own name in upper case).
        auto byAlias = session().open("OUT\\" + shortNameOf(name), OpenMode::read);
        ASSERT_TRUE(byAlias) << shortNameOf(name);
        EXPECT_FALSE(byAlias.value.isDevice());
        // And the long-name open reads the same file.
        auto again = session().open(Named::longName("D:\\OUT", name), OpenMode::read);
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value.identity(), byAlias.value.identity());
    }
}

TEST_F(LongNameTest, StagesUnderALongName) {
    writeFile(d() / "out" / "name.tar.gz", "old");
    auto staged = session().stageFile(Named::longName("OUT", "name.tar.gz"));
    ASSERT_TRUE(staged);
    ASSERT_EQ(staged.value->file().write("new"), DosError::none);
    EXPECT_EQ(readFile(d() / "out" / "name.tar.gz"), "old");  // nothing changes before the commit
    staged.value->commit({});
    EXPECT_EQ(readFile(d() / "out" / "name.tar.gz"), "new");
    auto staged2 = session().stageFile(Named::longName("OUT", "fresh.tar.gz"));
    ASSERT_TRUE(staged2);
    // Nothing was written, yet the commit still has to create the name.
    staged2.value->commit({});
    auto found = session().resolve("OUT\\" + shortNameOf("fresh.tar.gz"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.value.exists);  // the cache heard of the new name
}

TEST_F(LongNameTest, UnsafeNamesAreRefused) {
    // One name per ground for refusal: empty, the dot entries, both separators, a drive colon,
    // control bytes, and length ("thirteen.char" has 13 characters, one over the limit).
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "c:x", "tab\there", "del\x7f", "thirteen.char"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        EXPECT_FALSE(isSafeLongName(name));
        EXPECT_EQ(session().open(Named::longName("OUT", name), OpenMode::write).error, DosError::fileNotFound);
        EXPECT_EQ(session().stageFile(Named::longName("OUT", name)).error, DosError::fileNotFound);
    }
    // An open for writing could have created a file before failing; the empty folder shows that
    // neither call left anything behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(d() / "out"), fs::directory_iterator()), 0);
    // "x.y.z" is an acceptable name, so these two errors come from the directory part: a missing
    // folder, then an unmapped drive.
    EXPECT_EQ(session().open(Named::longName("NOPE", "x.y.z"), OpenMode::write).error, DosError::pathNotFound);
    EXPECT_EQ(session().open(Named::longName("Q:\\", "x.y.z"), OpenMode::write).error, DosError::invalidDrive);
}

TEST_F(LongNameTest, TheMemberNameRuleSaysHowEachNameIsWritten) {
    struct Case {
        const char* stored;
        MemberName::Kind kind;
        // The name to write under: upper case for a DOS name, the stored bytes for a long name,
        // empty when refused.
        const char* name;
    };
    const Case cases[] = {
        {"MiXeD.TxT", MemberName::Kind::dosName, "MIXED.TXT"},
        {"README", MemberName::Kind::dosName, "README"},
        {".profile", MemberName::Kind::longName, ".profile"},
        {"verylongname", MemberName::Kind::longName, "verylongname"},
        {"name.tar.gz", MemberName::Kind::longName, "name.tar.gz"},
        {"a.b.c", MemberName::Kind::longName, "a.b.c"},
        {"CON", MemberName::Kind::longName, "CON"},
        {"nul.txt", MemberName::Kind::longName, "nul.txt"},
        {"two words", MemberName::Kind::longName, "two words"},
        {"..\\EVIL", MemberName::Kind::refused, ""},
        {"C:X", MemberName::Kind::refused, ""},
        {"..", MemberName::Kind::refused, ""},
        {"A\x01", MemberName::Kind::refused, ""},
        {"thirteen.char", MemberName::Kind::refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.stored)));
        const MemberName name = memberName(c.stored);
        EXPECT_EQ(name.kind, c.kind);
        EXPECT_EQ(name.name, c.name);
        // A reason is present exactly when the name is refused.
        EXPECT_EQ(name.reason.empty(), c.kind != MemberName::Kind::refused);
    }
}

}  // namespace
}  // namespace dos
