// The DOS home: where it is, what a new one holds, the drives its links
// define, and the renewal of program links that point nowhere.

#include "dos/dos_home.h"

#include <gtest/gtest.h>

#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::ScopedVariable;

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
    DosHome::prepare(home(), programs());
    EXPECT_EQ(fs::read_symlink(devices() / "c:"), fs::path("../drive_c"));
    EXPECT_EQ(fs::read_symlink(devices() / "z:"), fs::path("/"));
    EXPECT_TRUE(fs::is_directory(home() / "drive_c" / "DOS"));
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "COMMAND.COM"), programs() / "kavren-command");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "PKUNPAK.EXE"), programs() / "kavren-pkunpak");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "DWC.EXE"), programs() / "kavren-dwc");
}

TEST_F(DosHomeTest, DrivesComeFromTheDeviceLinks) {
    const DosHome dosHome = DosHome::prepare(home(), programs());
    fs::create_directories(root() / "floppy");
    fs::create_symlink(root() / "floppy", devices() / "a:");
    fs::create_symlink(root() / "gone", devices() / "b:");        // points nowhere: no drive
    fs::create_symlink(root() / "floppy", devices() / "d::");     // a raw device link, not a drive
    fs::create_symlink(root() / "floppy", devices() / "notes");
    fs::create_directories(root() / "other");
    fs::create_symlink(root() / "other", devices() / "Z:");       // "z:" is there: lower case wins

    const std::vector<DriveMapping> drives = dosHome.drives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'A');
    EXPECT_EQ(drives[0].hostRoot, root() / "floppy");
    EXPECT_EQ(drives[1].letter, 'C');
    EXPECT_EQ(drives[1].hostRoot, home() / "drive_c");
    EXPECT_EQ(drives[2].letter, 'Z');
    EXPECT_EQ(drives[2].hostRoot, fs::path("/"));
}

TEST_F(DosHomeTest, RenewsProgramLinksThatPointNowhere) {
    DosHome::prepare(home(), programs());
    test::writeFile(root() / "elsewhere" / "kavren-dwc");
    fs::remove(home() / "drive_c" / "DOS" / "DWC.EXE");
    fs::create_symlink(root() / "elsewhere" / "kavren-dwc", home() / "drive_c" / "DOS" / "DWC.EXE");

    const fs::path newPrograms = root() / "newbin";
    test::writeFile(newPrograms / "kavren-command");
    DosHome::prepare(home(), newPrograms);
    // COMMAND.COM pointed nowhere and is renewed; PKUNPAK.EXE still points
    // nowhere at the new place too, but is renewed; DWC.EXE works and stays.
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "COMMAND.COM"), newPrograms / "kavren-command");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "PKUNPAK.EXE"), newPrograms / "kavren-pkunpak");
    EXPECT_EQ(fs::read_symlink(home() / "drive_c" / "DOS" / "DWC.EXE"), root() / "elsewhere" / "kavren-dwc");
}

TEST_F(DosHomeTest, LaterUseLeavesTheUsersDrivesAlone) {
    DosHome::prepare(home(), programs());
    fs::remove(devices() / "z:");
    fs::create_directories(root() / "mine");
    fs::remove(devices() / "c:");
    fs::create_symlink(root() / "mine", devices() / "c:");
    const DosHome again = DosHome::prepare(home(), programs());
    EXPECT_FALSE(fs::exists(fs::symlink_status(devices() / "z:")));
    EXPECT_EQ(fs::read_symlink(devices() / "c:"), root() / "mine");
    ASSERT_EQ(again.drives().size(), 1u);
}

TEST_F(DosHomeTest, HomeThatCannotBeMadeThrows) {
    test::writeFile(root() / "plain-file");
    EXPECT_THROW(DosHome::prepare(root() / "plain-file" / "home", programs()), std::runtime_error);
}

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
        ScopedVariable kavrenHome("KAVREN_HOME", c.kavrenHome);
        ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(DosHome::defaultLocation(), fs::path(c.expected));
    }
}

TEST(ProgramDirectory, VariableFirstElseTheExecutablesDirectory) {
    {
        ScopedVariable programs("KAVREN_PROGRAM_DIR", "/opt/kavren/bin");
        EXPECT_EQ(programDirectory(), fs::path("/opt/kavren/bin"));
    }
    ScopedVariable programs("KAVREN_PROGRAM_DIR", std::nullopt);
    EXPECT_EQ(programDirectory(), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace dos
