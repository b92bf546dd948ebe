// Path resolution through a run's drives: every DOS path form, case, aliases of
// long and clashing host names and their way back, devices, limits.

#include <gtest/gtest.h>

#include <set>

#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// D: holds a small tree; the run starts in D:\WORK.
class PathResolutionTest : public test::DosFixture {
protected:
    // The order matters: the tree has to exist before the working directory can move into Work,
    // and that move comes before the Session is built, because the run takes D:\WORK as its
    // current directory from there.
    PathResolutionTest() {
        const fs::path d = root() / "d";
        writeFile(d / "readme.txt");
        writeFile(d / "longfilename.txt");
        // This file and A.TXT clash once case is folded. The upper-case one keeps the name A.TXT
        // and this one is reached as A~2.TXT, so the host file system must tell case apart.
        writeFile(d / "a.txt");
        writeFile(d / "A.TXT");
        // As a DOS name this would mean the device NUL, so the host file can be reached by its
        // alias alone.
        writeFile(d / "nul.txt");
        writeFile(d / "My Documents" / "inner.txt");
        writeFile(d / "Work" / "Sub" / "deep.arc");
        fs::create_directories(d / "ARCS");
        fs::create_directories(root() / "e" / "other");
        fs::current_path(d / "Work");
        session_ = std::make_unique<Session>(std::vector<DriveMapping>{{'D', d}, {'E', root() / "e"}});
    }
    Session& session() { return *session_; }

private:
    // Held by pointer so that it can be built at the end of the constructor, after the tree and
    // the working directory are in place.
    std::unique_ptr<Session> session_;
};

// One path and what resolving it must give. When an error is expected, the fields after it are not
// compared.
struct ResolveCase {
    std::string path;
    DosError error;
    std::string dosPath;     // expected when no error
    // Also empty for the row below the hidden directory, which skips the check against the host.
    std::string hostPath;    // below the temporary root; empty for devices
    bool exists;
    bool isDirectory;
    std::string device;
};

TEST_F(PathResolutionTest, ResolvesEveryPathForm) {
    // The alias is worked out from the host name, so the rows that use it need not spell it.
    const std::string nulAlias = shortNameOf("nul.txt");
    // A drive letter without a backslash starts from that drive's own current directory:
    // "D:..\ARCS" goes from D:\WORK up to the root and down to D:\ARCS, while "E:OTHER" starts at
    // E:\. A new name is folded to upper case and cut to eight and three characters, so
    // "LongFileName.Text" becomes LONGFILE.TEX.
    const ResolveCase cases[] = {
        // case variants and both separators
        {"D:\\README.TXT", DosError::none, "D:\\README.TXT", "d/readme.txt", true, false, ""},
        {"d:\\readme.txt", DosError::none, "D:\\README.TXT", "d/readme.txt", true, false, ""},
        {"D:/Readme.Txt", DosError::none, "D:\\README.TXT", "d/readme.txt", true, false, ""},
        {"d:\\work\\SUB\\Deep.Arc", DosError::none, "D:\\WORK\\SUB\\DEEP.ARC", "d/Work/Sub/deep.arc", true, false, ""},
        // aliases of long names and clashing names lead back to their host entry
        {"D:\\LONG~0IK.TXT", DosError::none, "D:\\LONG~0IK.TXT", "d/longfilename.txt", true, false, ""},
        {"D:\\MY_D~D41\\INNER.TXT", DosError::none, "D:\\MY_D~D41\\INNER.TXT", "d/My Documents/inner.txt", true, false, ""},
        {"D:\\A.TXT", DosError::none, "D:\\A.TXT", "d/A.TXT", true, false, ""},
        {"D:\\a~2.txt", DosError::none, "D:\\A~2.TXT", "d/a.txt", true, false, ""},
        {"D:\\" + nulAlias, DosError::none, "D:\\" + nulAlias, "d/nul.txt", true, false, ""},
        // devices, in any directory and with any extension, never host files
        {"D:\\NUL.TXT", DosError::none, "NUL", "", true, false, "NUL"},
        {"nul", DosError::none, "NUL", "", true, false, "NUL"},
        {"D:\\ARCS\\CON", DosError::none, "CON", "", true, false, "CON"},
        {"PRN:", DosError::none, "PRN", "", true, false, "PRN"},
        {"lpt1.x", DosError::none, "LPT1", "", true, false, "LPT1"},
        {"D:\\NUL\\X.TXT", DosError::pathNotFound, "", "", false, false, ""},
        // relative forms against D:\WORK (current) and E:\ (not visited yet)
        {"SUB", DosError::none, "D:\\WORK\\SUB", "d/Work/Sub", true, true, ""},
        {"sub\\", DosError::none, "D:\\WORK\\SUB", "d/Work/Sub", true, true, ""},
        {".", DosError::none, "D:\\WORK", "d/Work", true, true, ""},
        {"..", DosError::none, "D:\\", "d", true, true, ""},
        {"..\\README.TXT", DosError::none, "D:\\README.TXT", "d/readme.txt", true, false, ""},
        {"D:..\\ARCS", DosError::none, "D:\\ARCS", "d/ARCS", true, true, ""},
        {"D:", DosError::none, "D:\\WORK", "d/Work", true, true, ""},
        {"", DosError::none, "D:\\WORK", "d/Work", true, true, ""},
        {"\\", DosError::none, "D:\\", "d", true, true, ""},
        {"\\ARCS\\.\\..\\ARCS", DosError::none, "D:\\ARCS", "d/ARCS", true, true, ""},
        {"E:OTHER", DosError::none, "E:\\OTHER", "e/other", true, true, ""},
        {"e:", DosError::none, "E:\\", "e", true, true, ""},
        // new names: created under the folded DOS name
        {"D:\\new.txt", DosError::none, "D:\\NEW.TXT", "d/NEW.TXT", false, false, ""},
        {"D:\\LongFileName.Text", DosError::none, "D:\\LONGFILE.TEX", "d/LONGFILE.TEX", false, false, ""},
        {"foo.", DosError::none, "D:\\WORK\\FOO", "d/Work/FOO", false, false, ""},
        // above the root
        {"D:\\..", DosError::pathNotFound, "", "", false, false, ""},
        {"..\\..\\README.TXT", DosError::pathNotFound, "", "", false, false, ""},
        // names DOS refuses: path not found for a directory, file not found for the last element
        {"D:\\A+B.TXT", DosError::fileNotFound, "", "", false, false, ""},
        {"D:\\A.B.C", DosError::fileNotFound, "", "", false, false, ""},
        {"D:\\*.TXT", DosError::fileNotFound, "", "", false, false, ""},
        {"D:\\A+B\\X.TXT", DosError::pathNotFound, "", "", false, false, ""},
        {"D:\\ARCS\\\\X", DosError::pathNotFound, "", "", false, false, ""},
        {"D:\\...\\X", DosError::pathNotFound, "", "", false, false, ""},
        // missing directories and files where directories are expected
        {"D:\\NOPE\\X.TXT", DosError::pathNotFound, "", "", false, false, ""},
        {"D:\\README.TXT\\X", DosError::pathNotFound, "", "", false, false, ""},
        // a host dot-file is a hidden entry: it resolves by its alias, as a
        // hidden DOS directory resolves by its name; a temporary of the
        // programs never does
        {"D:\\" + shortNameOf(".hidden") + "\\X", DosError::none, "D:\\" + shortNameOf(".hidden") + "\\X", "",
         false, false, ""},
        {"D:\\" + shortNameOf(".kavren+temp-x") + "\\X", DosError::pathNotFound, "", "", false, false, ""},
        // unmapped drives
        {"Q:\\X.TXT", DosError::invalidDrive, "", "", false, false, ""},
        {"q:", DosError::invalidDrive, "", "", false, false, ""},
        // any character before a colon names a drive, as DOS reads it
        {"1:", DosError::invalidDrive, "", "", false, false, ""},
        {"1:\\X.TXT", DosError::invalidDrive, "", "", false, false, ""},
    };
    // Both directories must really exist before the rows run. Without them the row for the
    // temporary would give pathNotFound just because its directory is missing, and would prove
    // nothing about temporaries being left out.
    fs::create_directories(root() / "d" / ".hidden");
    fs::create_directories(root() / "d" / ".kavren+temp-x");
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        const auto resolved = session().resolve(c.path);
        // A wrong error ends the whole test here, since the value compared below has a meaning
        // only when the outcome is the expected one.
        ASSERT_EQ(resolved.error, c.error);
        if (c.error != DosError::none) continue;
        EXPECT_EQ(resolved.value.dosPath, c.dosPath);
        // The drive is compared only when the expected path begins with a letter and a colon. For
        // a device such as "NUL" the second character is 'U', so the drive is compared with itself
        // and the check holds whatever it is.
        EXPECT_EQ(resolved.value.drive, c.dosPath.size() > 1 && c.dosPath[1] == ':' ? c.dosPath[0] : resolved.value.drive);
        EXPECT_EQ(resolved.value.exists, c.exists);
        EXPECT_EQ(resolved.value.isDirectory, c.isDirectory);
        EXPECT_EQ(resolved.value.deviceName, c.device);
        // The host entry it stands for: the one it opens, or the one it creates.
        if (c.hostPath.empty()) continue;
        if (c.exists) {
            // Identity tells a.txt from A.TXT, which a comparison of case-folded names could not.
            EXPECT_EQ(dos::test::identityOf(session(), c.path), test::hostIdentity(root() / c.hostPath));
        } else {
            // A path that does not exist yet is opened for writing, so that the host name it lands
            // under can be seen.
            ASSERT_EQ(session().open(c.path, OpenMode::write).error, DosError::none);
            EXPECT_TRUE(fs::exists(root() / c.hostPath));
            // The file is removed again so that the rows after it meet the tree as it was.
            fs::remove(root() / c.hostPath);
        }
    }
}

// A tree whose DOS directory path is exactly 63 characters after "D:\": eight
// levels of seven characters.
class PathLimitTest : public PathResolutionTest {
protected:
    // The base constructor has already run, so the session exists before these directories do.
    // Each level adds a backslash and seven characters: 8 * 8 = 64, and with "D:" that is 66, or
    // 63 after "D:\". The host path and the DOS path grow side by side and must stay in step.
    PathLimitTest() {
        fs::path host = root() / "d";
        for (int level = 1; level <= 8; ++level) {
            const std::string name = "LEVEL0" + std::to_string(level);
            host /= name;
            deepest_ += "\\" + name;
        }
        // It exists on the host, so a refusal to enter it comes from the length of the path and
        // not from a missing directory.
        fs::create_directories(host / "TOOLONG");
        writeFile(host / "FILE.TXT");
    }
    std::string deepest_ = "D:";  // D:\LEVEL01\...\LEVEL08
};

TEST_F(PathLimitTest, DirectoryPathsStopAt63Characters) {
    // Guards the arithmetic of the fixture: with another length the checks below would no longer
    // sit exactly on the limit.
    ASSERT_EQ(deepest_.size(), 3u + 63u);
    EXPECT_EQ(session().resolve(deepest_).error, DosError::none);
    // The limit counts the directory part, not the file name: this path has 75 characters and
    // still resolves.
    EXPECT_TRUE(session().resolve(deepest_ + "\\FILE.TXT").value.exists);
    // As a directory, TOOLONG brings the part after "D:\" to 63 + 8 = 71 characters.
    EXPECT_EQ(session().resolve(deepest_ + "\\TOOLONG\\X").error, DosError::pathNotFound);
    EXPECT_EQ(session().changeDirectory(deepest_), DosError::none);
    EXPECT_EQ(session().changeDirectory(deepest_ + "\\TOOLONG"), DosError::pathNotFound);
    EXPECT_EQ(session().makeDirectory(deepest_ + "\\X"), DosError::pathNotFound);
    // The refused change before it must leave the current directory where the last successful one
    // put it.
    EXPECT_EQ(session().currentDirectory('D'), deepest_);
}

TEST_F(PathResolutionTest, EveryListedNameLeadsBackToItsEntry) {
    const fs::path d = root() / "d";
    // Some of these names are chosen to collide with the fixture's tree: LONG~0IK.TXT and A~2.TXT
    // are the very aliases that longfilename.txt and a.txt have there, and LONGFILENAME.TXT
    // differs from a fixture name in case alone. Others are device names or hold blanks, a second
    // dot or bytes outside ASCII.
    for (const char* name : {"archive.tar.gz", "LONGFILENAME.TXT", "LONG~0IK.TXT", "x y z", "con", "Aux.Dat",
                             "caf\xC3\xA9.arc", "A~2.TXT"}) {
        writeFile(d / name);
    }
    const auto listing = session().find("D:\\*.*", true);
    ASSERT_TRUE(listing.ok());
    std::set<std::string> seen;
    for (const DirectoryEntry& entry : listing.value) {
        SCOPED_TRACE(entry.dosName);
        EXPECT_TRUE(isValidFileName(entry.dosName));
        // insert() reports false for a name already in the set, so two host entries sharing one
        // DOS name are caught here.
        EXPECT_TRUE(seen.insert(entry.dosName).second) << "listed twice";
        const auto resolved = session().resolve("D:\\" + entry.dosName);
        ASSERT_TRUE(resolved.ok());
        EXPECT_EQ(dos::test::identityOf(session(), "D:\\" + entry.dosName), test::hostIdentity(d / entry.longName));
        // con, Aux.Dat and nul.txt must be listed under aliases that do not themselves resolve to
        // a device.
        EXPECT_EQ(resolved.value.deviceName, "");
    }
    // Eight entries from the fixture and eight made above. The root of a drive lists no "." or
    // "..", which would make it 18.
    EXPECT_EQ(seen.size(), 16u);  // every visible host entry, once
}

TEST_F(PathResolutionTest, FindListsInAFixedOrder) {
    // The files are made out of order and in mixed case. The lists below follow the DOS names: by
    // host bytes INNER would come before b.arc, by DOS name it comes last.
    writeFile(root() / "d" / "ARCS" / "b.arc");
    writeFile(root() / "d" / "ARCS" / "A.ARC");
    writeFile(root() / "d" / "ARCS" / "c.dwc");
    fs::create_directories(root() / "d" / "ARCS" / "INNER");
    auto names = [&](std::string_view pattern, bool directories) {
        std::vector<std::string> result;
        const auto found = session().find(pattern, directories);
        for (const DirectoryEntry& entry : found.value) result.push_back(entry.dosName);
        return result;
    };
    using Names = std::vector<std::string>;
    // With directories left out, ".", ".." and INNER all drop away.
    EXPECT_EQ(names("D:\\ARCS\\*.*", false), (Names{"A.ARC", "B.ARC", "C.DWC"}));
    EXPECT_EQ(names("D:\\ARCS\\*.*", true), (Names{".", "..", "A.ARC", "B.ARC", "C.DWC", "INNER"}));
    // A path that ends in a backslash lists the directory as *.* does.
    EXPECT_EQ(names("D:\\ARCS\\", true), (Names{".", "..", "A.ARC", "B.ARC", "C.DWC", "INNER"}));
    EXPECT_EQ(names("d:\\arcs\\*.arc", true), (Names{"A.ARC", "B.ARC"}));
    EXPECT_EQ(names("..\\ARCS\\?.DWC", false), (Names{"C.DWC"}));
    // A pattern without an extension asks for a blank one, which leaves the two dot entries and
    // INNER but none of the files.
    EXPECT_EQ(names("D:\\ARCS\\*", true), (Names{".", "..", "INNER"}));
    // The order is by character value: after the "A", '.' sorts before 'R' and 'R' before '~',
    // hence A.TXT, ARCS, A~2.TXT.
    EXPECT_EQ(names("D:\\*.*", true), (Names{"A.TXT", "ARCS", "A~2.TXT", "LONG~0IK.TXT", "MY_D~D41",
                                             shortNameOf("nul.txt"), "README.TXT", "WORK"}));

    // "." and ".." describe the directory and its parent.
    fs::last_write_time(root() / "d" / "ARCS", fs::file_time_type::clock::now() - std::chrono::hours(50));
    // The two directories get times fifty hours apart, so that "." and ".." swapped or both taken
    // from one directory would show. The times are set after the files are made, because adding an
    // entry changes its directory's time.
    fs::last_write_time(root() / "d", fs::file_time_type::clock::now() - std::chrono::hours(100));
    const auto inner = session().find("D:\\ARCS\\*.*", true);
    EXPECT_EQ(inner.value[0].modified, dos::test::attributesOf(session(), "D:\\ARCS").value.modified);
    EXPECT_EQ(inner.value[1].modified, dos::test::attributesOf(session(), "D:\\").value.modified);
    EXPECT_NE(inner.value[0].modified, inner.value[1].modified);
    EXPECT_TRUE(inner.value[0].isDirectory);
    // Index 2 is A.ARC, the first entry after the two dot entries. It was written with the default
    // contents of writeFile, expected here to be one byte.
    EXPECT_EQ(inner.value[2].size, 1u);

    // A directory that exists but holds no match gives noMoreFiles, not an empty list; a directory
    // that cannot be reached gives pathNotFound.
    EXPECT_EQ(session().find("D:\\ARCS\\*.XYZ", true).error, DosError::noMoreFiles);
    EXPECT_EQ(session().find("D:\\NUL", true).error, DosError::noMoreFiles);
    EXPECT_EQ(session().find("D:\\NOPE\\*.*", true).error, DosError::pathNotFound);
    EXPECT_EQ(session().find("D:\\README.TXT\\*.*", true).error, DosError::pathNotFound);
    EXPECT_EQ(session().find("Q:\\*.*", true).error, DosError::invalidDrive);
    // INNER is empty, and its "." and ".." do not count when directories are left out.
    EXPECT_EQ(session().find("D:\\ARCS\\INNER\\*.*", false).error, DosError::noMoreFiles);
}

TEST_F(PathResolutionTest, ChangeDirectoryTakesOnlyExistingDirectories) {
    // The rows depend on their order, since each starts where the one before it left the session:
    // SUB leads from D:\WORK to D:\WORK\SUB, and the ".." after it leads back.
    const struct {
        const char* path;
        DosError error;
        // Where D: stands after the call, also for a row that fails or names another drive; a
        // failed change leaves it as it was.
        const char* currentD;
    } cases[] = {
        {"SUB", DosError::none, "D:\\WORK\\SUB"},   {"..", DosError::none, "D:\\WORK"},
        {"\\ARCS", DosError::none, "D:\\ARCS"},     {"D:\\", DosError::none, "D:\\"},
        {"..", DosError::pathNotFound, "D:\\"},     {"README.TXT", DosError::pathNotFound, "D:\\"},
        {"NOPE", DosError::pathNotFound, "D:\\"},   {"NUL", DosError::pathNotFound, "D:\\"},
        {"A+B", DosError::pathNotFound, "D:\\"},    {"Q:\\", DosError::invalidDrive, "D:\\"},
        {"E:\\OTHER", DosError::none, "D:\\"},  {"my_d~d41", DosError::none, "D:\\MY_D~D41"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(session().changeDirectory(c.path), c.error) << c.path;
        EXPECT_EQ(session().currentDirectory('D'), c.currentD) << c.path;
    }
    EXPECT_EQ(session().currentDrive(), 'D');  // CD never switches the drive
    EXPECT_EQ(session().currentDirectory('E'), "E:\\OTHER");
    // The way back from the host directory gives the same alias path that the last row changed to.
    EXPECT_EQ(session().locateHostPath((root() / "d" / "My Documents").string()).value.dosPath, session().currentDirectory('D'));
}

TEST_F(PathResolutionTest, DriveTableAnswers) {
    EXPECT_TRUE(session().driveExists('d'));
    // C: and Z: are there although the fixture maps only D: and E:.
    EXPECT_TRUE(session().driveExists('C'));
    EXPECT_TRUE(session().driveExists('Z'));
    EXPECT_FALSE(session().driveExists('Q'));
    // Each drive's root is the host directory it maps.
    auto rootOf = [&](const fs::path& hostDirectory) { return session().locateHostPath((hostDirectory / "x").string()).value.directory; };
    // This directory also lies below "/", which is Z:, yet the drive mapped closer to it must win.
    EXPECT_EQ(rootOf(root() / "d"), "D:\\");
    EXPECT_EQ(rootOf("/"), "Z:\\");
    EXPECT_EQ(rootOf(homeDirectory() / "drive_c"), "C:\\");
    // An unknown drive has an empty current directory.
    EXPECT_EQ(session().currentDirectory('Q'), "");
}

}  // namespace
}  // namespace dos
