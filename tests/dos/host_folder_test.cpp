// Host folders as a batch walks them, by host path: each entry under the DOS
// name a drive there shows it by, the links to directories a walk never
// follows, the host's own words for a folder that cannot be read, and the
// host name a new file takes. And a directory of any depth as the root of a
// drive of its own (SUBST), as the batch reads one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "dos/dos_name.h"
#include "dos/host_file.h"
#include "dos/host_folder.h"
#include "dos/session.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// What a folder holds, DOS name -> host name, with "/" after a directory and
// "@" after a link to one, "." before a hidden entry.
std::map<std::string, std::string> shown(const HostFolder& folder) {
    std::map<std::string, std::string> names;
    for (const HostFolderEntry& found : folder.entries) {
        std::string host = (found.entry.hidden ? "." : "") + found.entry.longName;
        if (found.entry.isDirectory) host += found.linkToDirectory ? "@" : "/";
        names[found.entry.dosName] = host;
    }
    return names;
}

class HostFolders : public test::OneDriveFixture {};

TEST_F(HostFolders, ShowEveryEntryUnderTheNameADriveThereGivesIt) {
    const fs::path folder = root() / "tree";
    writeFile(folder / "games.arc");
    writeFile(folder / "My Stuff.arc");
    writeFile(folder / "GAMES.ARC.bak");
    writeFile(folder / ".hidden.arc");
    fs::create_directories(folder / "sub");
    fs::create_directories(root() / "elsewhere");
    fs::create_directory_symlink(root() / "elsewhere", folder / "link");
    fs::create_symlink(root() / "nowhere", folder / "broken.arc");  // a name, but no entry

    const HostFolder read = readHostFolder(folder.string());
    ASSERT_FALSE(read.problem) << *read.problem;
    EXPECT_TRUE(read.isFolder);
    EXPECT_EQ(read.identity, test::hostIdentity(folder));
    const std::map<std::string, std::string> expected{
        {"GAMES.ARC", "games.arc"},
        {shortNameOf("My Stuff.arc"), "My Stuff.arc"},
        {shortNameOf("GAMES.ARC.bak"), "GAMES.ARC.bak"},
        {shortNameOf(".hidden.arc"), "..hidden.arc"},
        {"SUB", "sub/"},
        {"LINK", "link@"},
    };
    EXPECT_EQ(shown(read), expected);
    // In DOS order, as DIR lists them.
    EXPECT_TRUE(std::is_sorted(read.entries.begin(), read.entries.end(),
                               [](const HostFolderEntry& a, const HostFolderEntry& b) { return a.entry.dosName < b.entry.dosName; }));
    EXPECT_EQ(read.names.size(), 7u) << "every host name, the broken link's too";

    // The same names a drive over the folder lists.
    std::map<std::string, std::string> listed;
    ASSERT_EQ(session().substituteDrive('T', folder.string()), DosError::none);
    const Result<std::vector<DirectoryEntry>> found = session().find("T:\\*.*", true, true);
    ASSERT_TRUE(found);
    for (const DirectoryEntry& entry : found.value) listed[entry.dosName] = entry.longName;
    for (const auto& [dosName, host] : expected) EXPECT_EQ(listed.count(dosName), 1u) << dosName;
    EXPECT_EQ(listed.size(), expected.size());
}

TEST_F(HostFolders, ThatCannotBeReadSayWhyInTheHostsWords) {
    writeFile(root() / "plain.txt");
    const struct {
        const char* what;
        fs::path path;
        const char* words;
    } cases[] = {
        {"missing", root() / "nosuch", "No such file or directory"},
        {"a file", root() / "plain.txt", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HostFolder read = readHostFolder(c.path.string());
        ASSERT_TRUE(read.problem);
        EXPECT_EQ(*read.problem, c.words);
        EXPECT_TRUE(read.entries.empty());
        EXPECT_FALSE(read.isFolder);
    }
}

TEST_F(HostFolders, ALockedFolderIsOneWithoutPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any folder (the batch's tests drop that power: BatchTree)";
    fs::create_directories(root() / "locked");
    fs::permissions(root() / "locked", fs::perms::none);
    const HostFolder locked = readHostFolder((root() / "locked").string());
    fs::permissions(root() / "locked", fs::perms::owner_all);
    ASSERT_TRUE(locked.problem);
    EXPECT_EQ(*locked.problem, "Permission denied");
    EXPECT_TRUE(locked.isFolder);
}

TEST_F(HostFolders, GiveTheHostNameOfAFileByTheRuleForNewFiles) {
    const fs::path folder = root() / "names";
    for (const char* name : {"My Stuff.arc", "games.arc", "games.dwc", "OLD.ARC"}) writeFile(folder / name);
    const HostFolder read = readHostFolder(folder.string());
    const struct {
        std::string dosName;
        const char* host;
    } cases[] = {
        {shortNameOf("My Stuff.arc").substr(0, 8) + ".DWC", "My Stuff.dwc"},  // a new file takes the user's spelling
        {"GAMES.DWC", "games.dwc"},                                            // an existing entry is itself
        {"OLD.DWC", "OLD.DWC"},
        {"NEW.DWC", "NEW.DWC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dosName);
        EXPECT_EQ(hostNameIn(read, c.dosName), c.host);
    }
}

// A directory deeper than DOS keeps paths to is the root of a drive of its
// own, by SUBST, for as long as the run wants it; children of the run see it.
TEST_F(HostFolders, ADirectoryOfAnyDepthIsTheRootOfADriveOfItsOwn) {
    fs::path deep = d();
    for (int level = 0; level < 10; ++level) deep /= "LEVEL" + std::to_string(100 + level);
    writeFile(deep / "DEEP.ARC", "an archive");
    ASSERT_FALSE(session().resolve("D:" + deep.string().substr(d().string().size())));

    ASSERT_EQ(session().substituteDrive('t', deep.string()), DosError::none);
    EXPECT_TRUE(session().driveExists('T'));
    const Result<ResolvedPath> found = session().resolve("T:\\DEEP.ARC");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.value.exists);
    EXPECT_EQ(found.value.size, 10u);
    EXPECT_EQ(session().hostFolderText("T:\\"), deep.string());
    session().reload();
    EXPECT_TRUE(session().driveExists('T')) << "the drive table is the run's";
    Session joined;
    EXPECT_TRUE(joined.driveExists('T')) << "a program of the run sees the drive";

    const struct {
        const char* what;
        char letter;
        std::string root;
        DosError error;
    } refusals[] = {
        {"a drive already", 'D', deep.string(), DosError::invalidDrive},
        {"no letter", '1', deep.string(), DosError::invalidDrive},
        {"nothing there", 'U', (root() / "nosuch").string(), DosError::pathNotFound},
        {"to take away a drive there is not", 'V', "", DosError::invalidDrive},
        {"to take away the current drive", 'D', "", DosError::invalidDrive},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session().substituteDrive(c.letter, c.root), c.error);
    }
    EXPECT_TRUE(session().driveExists('D'));

    ASSERT_EQ(session().substituteDrive('T', ""), DosError::none);
    EXPECT_FALSE(session().driveExists('T'));
    EXPECT_FALSE(session().resolve("T:\\DEEP.ARC"));
    ASSERT_EQ(session().substituteDrive('T', d().string()), DosError::none);
    EXPECT_TRUE(session().resolve("T:\\LEVEL100").value.isDirectory) << "the letter maps anew";
}

TEST_F(HostFolders, ALogThatCannotBeOpenedSaysWhyInTheHostsWords) {
    const HostFileOpening missing = openHostFileToAppend((root() / "nosuch" / "x.log").string());
    EXPECT_FALSE(missing.file);
    EXPECT_EQ(missing.problem, "No such file or directory");
    const HostFileOpening made = openHostFileToAppend((root() / "x.log").string());
    EXPECT_TRUE(made.file);
    EXPECT_EQ(hostWordsFor(DosError::writeFault, true), "No space left on device");
}

}  // namespace
}  // namespace dos
