// The DOS home: where it is, what a new one holds, the drives its links
// define, and the renewal of program links that point nowhere or elsewhere.

#include "dos/dos_home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::ScopedVariable;

// Tells a link that was left alone from one that was removed and made again with the same target.
// lstat looks at the link itself and not at what it points to, so this works for links that lead
// nowhere. Gives 0 when nothing is at the path.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Every test gets its own temporary directory. Neither home() nor programs() exists at the start:
// they are just paths, so a test that needs a program to be there has to write it first.
class DosHomeTest : public ::testing::Test {
protected:
    fs::path home() const { return temp_.path() / "home"; }
    fs::path programs() const { return temp_.path() / "bin"; }
    fs::path devices() const { return home() / "dosdevices"; }
    const fs::path& root() const { return temp_.path(); }

private:
    test::TemporaryDirectory temp_;
};

TEST_F(DosHomeTest, NewHomeIsLaidOutLikeAWinePrefix) {
    // No program was written to programs(), so the links checked below lead nowhere. A new home
    // gets them all the same, and read_symlink reads the text of a link without needing its
    // target.
    DosHome::prepare(home(), programs());
    // The target is relative to dosdevices/, where the link lies, so it leads to drive_c/ beside
    // it in the home.
    EXPECT_EQ(fs::read_symlink(devices() / "c:"), fs::path("../drive_c"));
    EXPECT_EQ(fs::read_symlink(devices() / "z:"), fs::path("/"));
    EXPECT_TRUE(fs::is_directory(home() / "drive_c" / "DOS"));
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "COMMAND.COM"), programs() / "kavren-command");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "PKUNPAK.EXE"), programs() / "kavren-pkunpak");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "DWC.EXE"), programs() / "kavren-dwc");
}

TEST_F(DosHomeTest, DrivesComeFromTheDeviceLinks) {
    // The home is prepared before the links are added, and the drives are still expected to
    // include A:, so drives() has to look at dosdevices/ when it is called and not keep what
    // prepare() saw.
    const DosHome dosHome = DosHome::prepare(home(), programs());
    fs::create_directories(root() / "floppy");
    fs::create_symlink(root() / "floppy", devices() / "a:");
    fs::create_symlink(root() / "gone", devices() / "b:");        // points nowhere: no drive
    fs::create_symlink(root() / "floppy", devices() / "d::");     // a raw device link, not a drive
    fs::create_symlink(root() / "floppy", devices() / "notes");
    fs::create_directories(root() / "other");
    fs::create_symlink(root() / "other", devices() / "Z:");       // "z:" is there: lower case wins

    const std::vector<DriveMapping> drives = dosHome.drives();
    // dosdevices/ now holds seven entries: c:, z:, a:, b:, d::, notes and Z:. Three of them count
    // as drives, and they come in the order of their letters.
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'A');
    EXPECT_EQ(drives[0].hostRoot, root() / "floppy");
    EXPECT_EQ(drives[1].letter, 'C');
    // The root is the directory the link leads to, not the relative text "../drive_c" that the
    // link holds.
    EXPECT_EQ(drives[1].hostRoot, home() / "drive_c");
    EXPECT_EQ(drives[2].letter, 'Z');
    // The root "/" and not other/ shows that z: was taken over Z:.
    EXPECT_EQ(drives[2].hostRoot, fs::path("/"));
}

// What a later use makes of each state of the link C:\DOS\DWC.EXE, when this
// run's programs are in newbin/ (with or without kavren-dwc there).
TEST_F(DosHomeTest, ProgramLinksAreRenewedWhenTheyPointAtOtherPrograms) {
    // Before is what stands at the link's path when the second prepare() runs, and After is what
    // must stand there when it is done.
    enum class Before { missing, pointsNowhere, otherBuild, ownProgram, userFile, userDirectory };
    enum class After { ownProgram, otherBuild, userFile, userDirectory };
    const struct {
        const char* name;
        Before before;
        bool ownProgramExists;
        After after;
    } cases[] = {
        {"a missing link is made", Before::missing, true, After::ownProgram},
        {"a link that points nowhere is renewed", Before::pointsNowhere, true, After::ownProgram},
        {"it is renewed even when the new one points nowhere too", Before::pointsNowhere, false, After::ownProgram},
        {"a link to another build's program is renewed", Before::otherBuild, true, After::ownProgram},
        {"but not for a program that is not here", Before::otherBuild, false, After::otherBuild},
        {"a link to the own program stays", Before::ownProgram, true, After::ownProgram},
        {"a user's file that is no link stays", Before::userFile, true, After::userFile},
        {"a user's directory stays", Before::userDirectory, true, After::userDirectory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryDirectory temp;
        const fs::path homeDir = temp.path() / "home";
        const fs::path link = homeDir / "drive_c" / "DOS" / "DWC.EXE";
        const fs::path otherProgram = temp.path() / "otherbuild" / "kavren-dwc";
        const fs::path newPrograms = temp.path() / "newbin";
        // Written for every case, so that a link to the other build does lead to a file. That is
        // what sets otherBuild apart from pointsNowhere, whose target is never made.
        test::writeFile(otherProgram);
        if (c.ownProgramExists) test::writeFile(newPrograms / "kavren-dwc");
        // The first use lays out the whole home with programs from oldbin/. Its DWC.EXE link is
        // then removed, so that each case puts its own state in an empty place.
        DosHome::prepare(homeDir, temp.path() / "oldbin");
        fs::remove(link);
        switch (c.before) {
        case Before::missing: break;
        case Before::pointsNowhere: fs::create_symlink(temp.path() / "gone" / "kavren-dwc", link); break;
        case Before::otherBuild: fs::create_symlink(otherProgram, link); break;
        case Before::ownProgram: fs::create_symlink(newPrograms / "kavren-dwc", link); break;
        case Before::userFile: test::writeFile(link, "mine"); break;
        case Before::userDirectory: fs::create_directory(link); break;
        }
        // Taken after the state is set up and before the second use. It is 0 for a missing link,
        // which does no harm, as the number is compared just for ownProgram.
        const ino_t inodeBefore = inodeOf(link);

        DosHome::prepare(homeDir, newPrograms);
        // The target alone could not show this: a link removed and made again would have the same
        // text, but would as a rule have another inode.
        if (c.before == Before::ownProgram) {
            EXPECT_EQ(inodeOf(link), inodeBefore) << "a good link is not remade";
        }
        switch (c.after) {
        case After::ownProgram: EXPECT_EQ(fs::read_symlink(link), newPrograms / "kavren-dwc"); break;
        case After::otherBuild: EXPECT_EQ(fs::read_symlink(link), otherProgram); break;
        case After::userFile:
            // Checked before the contents, because reading through a link in the file's place
            // would not show that the file had been replaced.
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(test::readFile(link), "mine");
            break;
        // symlink_status does not follow links, so a link to a directory would not pass for the
        // user's own directory.
        case After::userDirectory: EXPECT_TRUE(fs::is_directory(fs::symlink_status(link))); break;
        }
        // The renewal leaves no temporary link behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(link.parent_path()), fs::directory_iterator()), 2);
    }
}

// Every program link follows the run's programs, not only the one above.
TEST_F(DosHomeTest, AllThreeProgramLinksFollowTheProgramsOfTheRun) {
    // Both builds have all three programs on disk, so the old links are sound ones. They have to
    // change because the run's programs are elsewhere and exist, not because the links are broken.
    const fs::path otherBuild = root() / "otherbuild";
    for (const char* program : {"kavren-command", "kavren-pkunpak", "kavren-dwc"}) {
        test::writeFile(otherBuild / program);
        test::writeFile(programs() / program);
    }
    DosHome::prepare(home(), otherBuild);
    DosHome::prepare(home(), programs());
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "COMMAND.COM"), programs() / "kavren-command");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "PKUNPAK.EXE"), programs() / "kavren-pkunpak");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "DWC.EXE"), programs() / "kavren-dwc");
}

TEST_F(DosHomeTest, LaterUseLeavesTheUsersDrivesAlone) {
    DosHome::prepare(home(), programs());
    fs::remove(devices() / "z:");
    fs::create_directories(root() / "mine");
    fs::remove(devices() / "c:");
    fs::create_symlink(root() / "mine", devices() / "c:");
    // The second use finds z: gone and c: leading to mine/. It must neither bring the one back nor
    // turn the other round to drive_c/.
    const DosHome again = DosHome::prepare(home(), programs());
    // exists() on the path alone would follow the link and also say no to one that leads nowhere.
    // With symlink_status the check holds only if no entry of that name is there at all.
    EXPECT_FALSE(fs::exists(fs::symlink_status(devices() / "z:")));
    EXPECT_EQ(fs::read_symlink(devices() / "c:"), root() / "mine");
    // The user's c: is the one drive left.
    ASSERT_EQ(again.drives().size(), 1u);
}

// A home a user began by hand before the first run, as the README's
// "ln -s DIR $KAVREN_HOME/dosdevices/a:" after a mkdir -p begins one: what
// is missing is made beside what the user made, and only once.
TEST_F(DosHomeTest, AHomeBegunByHandIsCompleted) {
    const struct {
        const char* name;
        std::vector<const char*> userLinks;  // made before the first run: "a:" to floppy/
        bool userDriveC;                     // and drive_c/ with a file of the user's
    } cases[] = {
        {"dosdevices/ with only a:", {"a:"}, false},
        {"an empty dosdevices/", {}, false},
        {"a user's own c: and drive_c/", {"a:", "c:"}, true},
        {"an upper-case Z: of the user's", {"Z:"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the home of the case before has to go first. remove_all
        // removes links without following them, so floppy/ outlives it, and create_directories
        // accepts that it is already there.
        fs::remove_all(home());
        fs::create_directories(devices());
        fs::create_directories(root() / "floppy");
        for (const char* link : c.userLinks) fs::create_symlink(root() / "floppy", devices() / link);
        if (c.userDriveC) test::writeFile(home() / "drive_c" / "MINE.TXT");

        const DosHome dosHome = DosHome::prepare(home(), programs());
        // The list holds char pointers. Comparing with a std::string compares the text, where two
        // pointers would compare addresses.
        const bool userC = std::find(c.userLinks.begin(), c.userLinks.end(), std::string("c:")) != c.userLinks.end();
        const bool userZ = std::find(c.userLinks.begin(), c.userLinks.end(), std::string("Z:")) != c.userLinks.end();
        // A c: of the user's stays on floppy/ even when the home has a drive_c/ as well. Without
        // one, the standard relative link is made.
        EXPECT_EQ(fs::read_symlink(devices() / "c:"), userC ? root() / "floppy" : fs::path("../drive_c"));
        if (userZ) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(devices() / "z:"))) << "the user's Z: is drive Z:";
        } else {
            EXPECT_EQ(fs::read_symlink(devices() / "z:"), fs::path("/"));
        }
        // DOS/ and the program links go into the home's own drive_c/, also in the case where the
        // user's c: leads to floppy/ instead.
        EXPECT_TRUE(fs::is_directory(home() / "drive_c" / "DOS"));
        EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "COMMAND.COM"), programs() / "kavren-command");
        // Looks both ways: the user's file survives the completion, and in the other cases no such
        // file is left over from an earlier round.
        EXPECT_EQ(c.userDriveC, fs::exists(home() / "drive_c" / "MINE.TXT"));
        for (const char* link : c.userLinks) EXPECT_EQ(fs::read_symlink(devices() / link), root() / "floppy");

        // Later, the user removes Z: for good.
        fs::remove(devices() / (userZ ? "Z:" : "z:"));
        DosHome::prepare(home(), programs());
        EXPECT_FALSE(fs::exists(fs::symlink_status(devices() / "z:")));
    }
}

// A home made by an earlier kavren, without the mark: a drive its user
// removed stays removed.
TEST_F(DosHomeTest, AHomeOfAnEarlierKavrenKeepsItsDrivesAsTheyAre) {
    DosHome::prepare(home(), programs());
    // Without the mark the home looks like one made before there was a mark. A missing mark alone
    // must not bring the standard drives back: a home begun by hand has none either, and there z:
    // is added, while here it has to stay away.
    fs::remove(home() / DosHome::kStandardDrivesMark);
    fs::remove(devices() / "z:");
    DosHome::prepare(home(), programs());
    EXPECT_FALSE(fs::exists(fs::symlink_status(devices() / "z:")));
}

TEST_F(DosHomeTest, DriveLinksThatLeadNowhereAreNamedWithTheirPaths) {
    const DosHome dosHome = DosHome::prepare(home(), programs());
    fs::create_symlink(root() / "not-mounted", devices() / "b:");
    fs::create_directories(devices() / "q:");  // a directory of that name is a drive; no link needed
    // This link leads nowhere too, but its name is not that of a drive, so it must not be
    // reported.
    fs::create_symlink(root() / "nowhere", devices() / "notes");
    const std::vector<BrokenDriveLink> broken = dosHome.brokenDriveLinks();
    // Of the three entries added, b: alone is reported. c: and z: from the new home lead to
    // directories that exist.
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].letter, 'B');
    EXPECT_EQ(broken[0].link, devices() / "b:");
    // The message names the link and the target written in it, so the expected text is put
    // together from this run's temporary paths.
    EXPECT_EQ(describe(broken[0]), "drive B: is missing: " + (devices() / "b:").string() + " points to " +
                                       (root() / "not-mounted").string() + ", which is not there");
}

TEST_F(DosHomeTest, HomeThatCannotBeMadeThrows) {
    test::writeFile(root() / "plain-file");
    // No directory can be made below a plain file. std::filesystem::filesystem_error derives from
    // std::runtime_error, so an error passed on from the library would satisfy this as well as one
    // thrown by prepare() itself.
    EXPECT_THROW(DosHome::prepare(root() / "plain-file" / "home", programs()), std::runtime_error);
}

// KAVREN_HOME is taken as it stands, while XDG_DATA_HOME gets "kavren" added and HOME gets
// ".local/share/kavren". An empty KAVREN_HOME counts as not set, and a relative XDG_DATA_HOME is
// passed over in favour of HOME.
TEST(DosHomeLocation, KavrenHomeThenXdgThenHome) {
    const struct {
        std::optional<std::string> kavrenHome, xdgDataHome, home;
        std::string expected;
    } cases[] = {
        {"/k", "/x", "/h", "/k"},
        {std::nullopt, "/x", "/h", "/x/kavren"},
        {"", "/x", "/h", "/x/kavren"},
        {std::nullopt, std::nullopt, "/h", "/h/.local/share/kavren"},
        {std::nullopt, "relative", "/h", "/h/.local/share/kavren"},
    };
    for (const auto& c : cases) {
        // All three variables are set or cleared in every case, so that the environment the tests
        // are run in cannot decide the answer.
        ScopedVariable kavrenHome("KAVREN_HOME", c.kavrenHome);
        ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(DosHome::defaultLocation(), fs::path(c.expected));
    }
}

// The home of a user comes from the passwd file's line with the user's id.
TEST(DosHomeLocation, HomeFromThePasswdText) {
    // In a passwd line the third field is the user's id and the sixth the home directory.
    // "short:x:5:5:gecos" ends after five fields, so the search goes on to the next line with id 5
    // and gives /ok. "noshell:x:3:3::/n" has its six and is enough. Ids are compared whole, so 1
    // does not match 10, and an empty string means that no home was found.
    const struct {
        const char* name;
        std::string passwd;
        unsigned user;
        std::string expected;
    } cases[] = {
        {"the user's line", "root:x:0:0:root:/root:/bin/bash\nann:x:1000:1000:Ann,,,:/home/ann:/bin/sh\n", 1000, "/home/ann"},
        {"the first of two lines of one id", "a:x:7:7::/a:/bin/sh\nb:x:7:7::/b:/bin/sh\n", 7, "/a"},
        {"an id that only begins like the user's", "ten:x:10:10::/ten:/bin/sh\n", 1, ""},
        {"a line cut short", "short:x:5:5:gecos\nok:x:5:5::/ok:\n", 5, "/ok"},
        {"no shell field", "noshell:x:3:3::/n\n", 3, "/n"},
        {"no such user", "root:x:0:0:root:/root:/bin/bash\n", 42, ""},
        {"an empty file", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream passwd(c.passwd);
        EXPECT_EQ(homeInPasswd(passwd, c.user), c.expected);
    }
}

// Without HOME the home is the one the system's user database gives.
TEST(DosHomeLocation, WithoutHomeTheUsersEntry) {
    const passwd* entry = getpwuid(getuid());
    // The expected path is built from this entry, so without one there is nothing to compare with.
    if (entry == nullptr || std::string(entry->pw_dir).empty()) GTEST_SKIP() << "the user has no passwd entry";
    std::ifstream file("/etc/passwd");
    // getpwuid may know users from other sources than /etc/passwd, such as a directory service.
    // For such a user the file has no line to find, so the test is skipped.
    if (homeInPasswd(file, getuid()).empty()) GTEST_SKIP() << "the user is not in /etc/passwd";
    ScopedVariable kavrenHome("KAVREN_HOME", std::nullopt);
    ScopedVariable xdg("XDG_DATA_HOME", std::nullopt);
    ScopedVariable home("HOME", std::nullopt);
    // With all three variables cleared, the directory from the user's entry takes the place of
    // HOME, and the same ".local/share/kavren" is added to it.
    EXPECT_EQ(DosHome::defaultLocation(), fs::path(entry->pw_dir) / ".local" / "share" / "kavren");
}

TEST(ProgramDirectory, VariableFirstElseTheExecutablesDirectory) {
    {
        // The block ends the life of this variable before the next one of the same name is set up,
        // so the two settings do not overlap.
        ScopedVariable programs("KAVREN_PROGRAM_DIR", "/opt/kavren/bin");
        EXPECT_EQ(programDirectory(), fs::path("/opt/kavren/bin"));
    }
    ScopedVariable programs("KAVREN_PROGRAM_DIR", std::nullopt);
    // On Linux /proc/self/exe is a link to the running executable, here the test program, and
    // canonical() follows it to the real path.
    EXPECT_EQ(programDirectory(), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace dos
