// A search for one name (no wildcards) looks at that entry alone, and must
// answer exactly as a search of the whole directory: the same entry under
// the same DOS name, with its host name, size and attributes; nothing for a
// device, a name DOS refuses, a hidden entry or a directory unless asked.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

class FindByName : public test::OneDriveFixture {};

std::string describe(const Result<std::vector<DirectoryEntry>>& found) {
    if (!found) return "error " + std::to_string(static_cast<int>(found.error));
    std::string text;
    for (const DirectoryEntry& entry : found.value) {
        text += entry.dosName + "=" + entry.longName + (entry.isDirectory ? " dir" : "") + (entry.hidden ? " hidden" : "") +
                (entry.readOnly ? " ro" : "") + " " + std::to_string(entry.size) + " " + std::to_string(entry.modified) + ";";
    }
    return text;
}

// What a search of the whole directory finds under exactly that DOS name.
Result<std::vector<DirectoryEntry>> fromTheWholeDirectory(const Session& session, const std::string& name, bool directories,
                                                           bool hidden) {
    const Result<std::vector<DirectoryEntry>> all = session.find("D:\\*.*", directories, hidden);
    const std::optional<std::string> dosName = foldName(name);
    std::vector<DirectoryEntry> found;
    if (all && dosName && !isDeviceName(name)) {
        for (const DirectoryEntry& entry : all.value)
            if (entry.dosName == *dosName) found.push_back(entry);
    }
    if (found.empty()) return DosError::noMoreFiles;
    return found;
}

TEST_F(FindByName, AnswersAsASearchOfTheWholeDirectory) {
    writeFile(d() / "readme.txt", "text");
    writeFile(d() / "GAMES.ARC", "an archive");
    writeFile(d() / "My Stuff.arc", "a long name");
    writeFile(d() / "My Stuff.dwc", "its twin");
    writeFile(d() / "twin.txt", "lower");
    writeFile(d() / "TWIN.TXT", "upper: one of the two shows under an alias");
    writeFile(d() / ".hidden.arc", "a dot-file");
    writeFile(d() / "con", "a device's name");
    writeFile(d() / "locked.dwc", "read-only");
    chmod((d() / "locked.dwc").c_str(), 0444);
    fs::create_directory(d() / "sub");
    fs::create_directory(d() / "DIRX.ARC");
    fs::create_symlink(d() / "nowhere", d() / "dangling.arc");

    std::vector<std::string> names{"README.TXT", "readme.txt", "games.arc", "GAMES", "NOSUCH.ARC", "SUB", "DIRX.ARC", "CON", "NUL",
                                   "CON.TXT", "A+B.ARC", "DANGLING.ARC", "LOCKED.DWC", "TWIN.TXT", "TOOLONGNAME.ARC"};
    // Every name the directory shows, aliases among them.
    const Result<std::vector<DirectoryEntry>> all = session().find("D:\\*.*", true, true);
    ASSERT_TRUE(all);
    for (const DirectoryEntry& entry : all.value) names.push_back(entry.dosName);
    for (const std::string& name : names) {
        for (const bool directories : {false, true}) {
            for (const bool hidden : {false, true}) {
                SCOPED_TRACE(name + (directories ? " with directories" : "") + (hidden ? " with hidden" : ""));
                EXPECT_EQ(describe(session().find("D:\\" + name, directories, hidden)),
                          describe(fromTheWholeDirectory(session(), name, directories, hidden)));
            }
        }
    }
    // A missing directory is no directory to search, however it is searched.
    EXPECT_EQ(session().find("D:\\NOSUCH\\FOO.ARC", false).error, DosError::pathNotFound);
    EXPECT_EQ(session().find("D:\\NOSUCH\\*.*", false).error, DosError::pathNotFound);
}

}  // namespace
}  // namespace dos
