// dos::File, the open file every program reads and writes through: position
// and positioned reads, size, truncation, times, identity, devices, and the
// scratch and temporary files.

#include "dos/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dos/dos_name.h"
#include "dos/host_file.h"
#include "dos/session.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Reads from the current position until a read gives no bytes. An error ends the loop just as the
// end of the file does, so a failed read shows up as text that is too short. At 7 bytes a turn,
// the ten digits need at least two reads and a last one that returns 0.
std::string readAll(File& file) {
    std::string text;
    std::uint8_t buffer[7];  // small, so that reads take several turns
    while (true) {
        auto count = file.read(buffer);
        if (!count || count.value == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer), count.value);
    }
}

// Each test starts with its own ten-byte file in which the byte at offset n is the digit n, so the
// text read names the offset it came from. The host name is lower case while the tests open
// DATA.TXT, so each open also depends on names matching without regard to case.
class FileTest : public test::OneDriveFixture {
protected:
    FileTest() { writeFile(d() / "data.txt", "0123456789"); }
};

TEST_F(FileTest, ReadsSeeksAndReadsAtAnyOffset) {
    auto file = session().open("DATA.TXT", OpenMode::read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.value.size().value, 10u);
    EXPECT_EQ(readAll(file.value), "0123456789");
    // The first readAll left the position at the end; going back to 4 leaves the six digits from 4
    // on.
    ASSERT_EQ(file.value.seek(4), DosError::none);
    EXPECT_EQ(readAll(file.value), "456789");
    std::uint8_t three[3];
    // The position is at the end again here, so these reads succeed only because readAt goes by
    // the offset it is given: 2 yields the digits 2, 3 and 4.
    EXPECT_EQ(file.value.readAt(2, three).value, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(three), 3), "234");
    EXPECT_EQ(file.value.readAt(9, three).value, 1u);   // short at the end
    EXPECT_EQ(file.value.readAt(50, three).value, 0u);  // nothing past it
    EXPECT_EQ(file.value.write("x"), DosError::accessDenied);  // opened to read
    EXPECT_FALSE(file.value.isDevice());
    EXPECT_EQ(file.value.close(), DosError::none);
    EXPECT_EQ(file.value.read(three).error, DosError::invalidHandle);
}

TEST_F(FileTest, WritesAppendsTruncatesAndSetsTheTime) {
    {
        // The inner scope destroys the file before the host's copy is read and the name is opened
        // again.
        auto file = session().open("DATA.TXT", OpenMode::append);
        ASSERT_TRUE(file);
        ASSERT_EQ(file.value.write("AB"), DosError::none);
        ASSERT_EQ(file.value.sync(), DosError::none);
    }
    EXPECT_EQ(readFile(d() / "data.txt"), "0123456789AB");
    auto file = session().open("DATA.TXT", OpenMode::write);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.value.size().value, 0u);  // write truncates
    ASSERT_EQ(file.value.write("abcdef"), DosError::none);
    ASSERT_EQ(file.value.truncate(3), DosError::none);
    // 3652 days of 86400 seconds: ten years, two of them leap years. The time is set after the
    // last write and truncation, since either would stamp the host file with the current time, and
    // closing must leave it as set.
    ASSERT_EQ(file.value.setModified(315532800), DosError::none);  // 1980-01-01, DOS's first day
    ASSERT_EQ(file.value.close(), DosError::none);
    EXPECT_EQ(readFile(d() / "data.txt"), "abc");
    auto attributes = dos::test::attributesOf(session(), "DATA.TXT");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes.value.modified, 315532800);
    EXPECT_EQ(attributes.value.size, 3u);
    EXPECT_FALSE(attributes.value.isDirectory);
    EXPECT_FALSE(attributes.value.readOnly);
}

TEST_F(FileTest, AttributesIdentityAndFreeSpace) {
    writeFile(d() / "locked.txt");
    test::makeReadOnly(d() / "locked.txt");
    fs::create_directories(d() / "sub");
    // A second name for the same host file, which the identity checks below must recognise as one
    // file.
    fs::create_hard_link(d() / "data.txt", d() / "other.txt");
    EXPECT_TRUE(dos::test::attributesOf(session(), "LOCKED.TXT").value.readOnly);
    EXPECT_TRUE(dos::test::attributesOf(session(), "SUB").value.isDirectory);
    EXPECT_EQ(dos::test::attributesOf(session(), "NOPE.TXT").error, DosError::fileNotFound);
    EXPECT_EQ(dos::test::attributesOf(session(), "NUL").error, DosError::accessDenied);
    EXPECT_EQ(dos::test::attributesOf(session(), "Q:\\X").error, DosError::invalidDrive);

    auto opened = session().open("DATA.TXT", OpenMode::read);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value.identity(), dos::test::identityOf(session(), "OTHER.TXT"));
    EXPECT_TRUE(session().isSameFile("DATA.TXT", "D:\\OTHER.TXT"));
    EXPECT_FALSE(session().isSameFile("DATA.TXT", "LOCKED.TXT"));
    // A device has no host file behind it to compare, so it does not count as the same file even
    // as itself.
    EXPECT_FALSE(session().isSameFile("NUL", "NUL"));
    EXPECT_EQ(dos::test::identityOf(session(), "NOPE.TXT"), std::nullopt);

    EXPECT_TRUE(session().freeSpace('D'));
    EXPECT_EQ(session().freeSpace('Q').error, DosError::invalidDrive);
}

TEST_F(FileTest, DevicesAreNeverHostFiles) {
    fs::create_directories(d() / "sub");
    auto null = session().open("NUL", OpenMode::write);
    ASSERT_TRUE(null);
    EXPECT_TRUE(null.value.isDevice());
    EXPECT_EQ(null.value.write("gone"), DosError::none);
    auto nullIn = session().open("D:\\SUB\\NUL.TXT", OpenMode::read);  // any directory, any extension
    ASSERT_TRUE(nullIn);
    std::uint8_t byte;
    // NUL is at its end from the start, so a read gives no bytes.
    EXPECT_EQ(nullIn.value.read(std::span(&byte, 1)).value, 0u);
    EXPECT_EQ(session().open("PRN", OpenMode::write).error, DosError::driveNotReady);
    EXPECT_EQ(session().open("CLOCK$", OpenMode::read).error, DosError::accessDenied);
    // Both names were opened for writing above, which would have made these files had they been
    // taken for host names.
    EXPECT_FALSE(fs::exists(d() / "NUL"));
    EXPECT_FALSE(fs::exists(d() / "PRN"));
}

TEST_F(FileTest, ScratchAndTemporaryFilesHaveNoName) {
    fs::create_directories(d() / "work");
    auto scratch = session().createScratchFile("WORK");
    ASSERT_TRUE(scratch);
    ASSERT_EQ(scratch.value.write("spill"), DosError::none);
    // Writing left the position after the five bytes; without this seek readAll would return
    // nothing.
    ASSERT_EQ(scratch.value.seek(0), DosError::none);
    EXPECT_EQ(readAll(scratch.value), "spill");
    // Counts the host's own entries, dot-files included, while the scratch file is still open.
    EXPECT_EQ(std::distance(fs::directory_iterator(d() / "work"), fs::directory_iterator()), 0);
    EXPECT_EQ(session().createScratchFile("NOPE").error, DosError::pathNotFound);
    // The argument must be a directory; an existing plain file is refused just like a missing
    // name.
    EXPECT_EQ(session().createScratchFile("DATA.TXT").error, DosError::pathNotFound);

    auto temporary = dos::createTemporaryFile();
    ASSERT_TRUE(temporary);
    ASSERT_EQ(temporary.value.write("pipe"), DosError::none);
    EXPECT_EQ(temporary.value.size().value, 4u);
}

TEST_F(FileTest, AHostPathOnAHostCommandLineBecomesItsDosPath) {
    fs::create_directories(d() / "My Old Archives");
    writeFile(d() / "My Old Archives" / "name.tar.gz");
    writeFile(d() / "My Old Archives" / "FOO.ARC");
    // The expected directory is the DOS path of the folder holding the entry, and longName is its
    // host name there. An empty dosPath means that the entry does not exist and its name has no
    // DOS form.
    struct Case {
        std::string hostPath;
        std::string directory, longName, dosPath;
        bool exists;
    };
    const std::string folder = "D:\\" + shortNameOf("My Old Archives");
    const Case cases[] = {
        {(d() / "My Old Archives" / "FOO.ARC").string(), folder, "FOO.ARC", folder + "\\FOO.ARC", true},
        {"My Old Archives/name.tar.gz", folder, "name.tar.gz", folder + "\\" + shortNameOf("name.tar.gz"), true},
        {"./My Old Archives/../My Old Archives/new.dwc", folder, "new.dwc", folder + "\\NEW.DWC", false},
        {"My Old Archives/new long name", folder, "new long name", "", false},
        {"data.txt", "D:\\", "data.txt", "D:\\DATA.TXT", true},
        {"My Old Archives", "D:\\", "My Old Archives", folder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostPath);
        auto found = session().locateHostPath(c.hostPath);
        ASSERT_TRUE(found) << describe(found.error);
        EXPECT_EQ(found.value.directory, c.directory);
        EXPECT_EQ(found.value.longName, c.longName);
        EXPECT_EQ(found.value.dosPath, c.dosPath);
        EXPECT_EQ(found.value.exists, c.exists);
    }
    // Here the folder itself is missing, which is an error, unlike the missing last names in the
    // table.
    EXPECT_EQ(session().locateHostPath((d() / "nope" / "x").string()).error, DosError::pathNotFound);
}

}  // namespace
}  // namespace dos
