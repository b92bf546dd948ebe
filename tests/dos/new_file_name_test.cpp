// The host name a new file takes when a DOS program makes it by its DOS
// name: the spelling of an existing entry whose stem that DOS name's stem is
// (its alias stem, or another case of it), else the DOS name itself. Every
// way a program makes a file (open for writing, a staged file by path or in
// a directory, a rename) follows the same rule, and DOS finds the new file
// again under the name it made it with.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "support/host_names.h"
#include "dos/dos_name.h"
#include "dos/member_name_rule.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

struct NewFileCase {
    const char* what;
    std::vector<std::string> existing;  // host names in the directory beforehand
    std::string dosName;                // the name the program makes
    std::string expected;               // the host name the file lands under
};

const NewFileCase kCases[] = {
    // The user's spelling: the stem of the entry, the extension in the case of its extension.
    {"a long stem, by its alias", {"My Stuff.arc"}, "MY_S~PLG.DWC", "My Stuff.dwc"},
    {"a long stem of one word", {"a_very_long_archive_name.arc"}, "A_VE~BBL.DWC", "a_very_long_archive_name.dwc"},
    {"an 8.3 stem in lower case", {"games.arc"}, "GAMES.DWC", "games.dwc"},
    {"an 8.3 name in upper case", {"OLD.ARC"}, "OLD.DWC", "OLD.DWC"},
    {"a capitalised extension", {"Games.Arc"}, "GAMES.DWC", "Games.Dwc"},
    {"an extension of mixed case", {"games.aRC"}, "GAMES.DWC", "games.DWC"},
    {"no extension: the stem's case", {"makefile"}, "MAKEFILE.BAK", "makefile.bak"},
    {"a new name without extension", {"games.arc"}, "GAMES", "games"},
    {"a stem holding a dot", {"archive.tar.gz"}, "ARCH~GG3.DWC", "archive.tar.dwc"},
    {"another case of a stem whose name needs an alias", {"games.arcx"}, "GAMES.DWC", "games.dwc"},
    {"a directory lends its spelling too", {"My Stuff/"}, "MY_S~PLG.TXT", "My Stuff.TXT"},
    {"a host name that is a device name", {"con.arc"}, "CON~~K0B.DWC", "con.dwc"},
    // Several spellings of one stem: the byte-wise first entry lends its own.
    {"several spellings", {"my stuff.arc", "My Stuff.txt", "MY STUFF.doc"}, "MY_S~PLG.DWC", "MY STUFF.dwc"},
    {"several cases of an 8.3 stem", {"games.arc", "Games.txt"}, "GAMES.DWC", "Games.dwc"},
    // Made under its DOS name.
    {"no entry of that stem", {"games.arc"}, "OTHER.DWC", "OTHER.DWC"},
    {"a collision tail is no stem", {"My Stuff.arc", "my stuff.arc"}, "MY_S~P~2.DWC", "MY_S~P~2.DWC"},
    {"a dot-file lends nothing: the file would be hidden", {".profile"}, "PROF~SFW.DWC", "PROF~SFW.DWC"},
    {"a spelling that would show under another name", {"My Stuff.arc"}, "MY_S~PLG.\x82XT", "MY_S~PLG.\x82XT"},
    {"an alias stem of another prefix", {"My Stuff.arc"}, "MY_T~PLG.DWC", "MY_T~PLG.DWC"},
};

// The name is an existing entry's: that entry is the file, nothing new is made.
const NewFileCase kExistingCases[] = {
    {"the exact 8.3 name", {"games.arc", "GAMES.DWC"}, "GAMES.DWC", "GAMES.DWC"},
    {"another case of an 8.3 name", {"games.arc", "Games.Dwc"}, "GAMES.DWC", "Games.Dwc"},
    {"an existing entry's alias", {"My Stuff.arc", "MY STUFF.DWC"}, "MY_S~PLG.DWC", "MY STUFF.DWC"},
};

// The ways a DOS program makes a file by its DOS name.
struct Way {
    const char* name;
    std::function<DosError(Session&, const std::string& directory, const std::string& dosName)> make;
};

DosError written(Result<File> file) {
    if (!file) return file.error;
    if (const DosError error = file.value.write("new"); error != DosError::none) return error;
    return file.value.close();
}

DosError committed(Result<std::unique_ptr<StagedFile>> staged) {
    if (!staged) return staged.error;
    if (const DosError error = staged.value->file().write("new"); error != DosError::none) return error;
    staged.value->commit({.modified = std::nullopt, .durable = false, .mayReplace = true});
    return DosError::none;
}

const Way kWays[] = {
    {"open for writing (redirection)",
     [](Session& session, const std::string& directory, const std::string& name) {
         return written(session.open(directory + "\\" + name, OpenMode::write));
     }},
    {"open for appending",
     [](Session& session, const std::string& directory, const std::string& name) {
         return written(session.open(directory + "\\" + name, OpenMode::append));
     }},
    {"a staged file (COPY, the archivers)",
     [](Session& session, const std::string& directory, const std::string& name) {
         return committed(session.stageFile(directory + "\\" + name));
     }},
    {"a staged file in a directory found once",
     [](Session& session, const std::string& directory, const std::string& name) {
         auto place = session.openDirectory(directory);
         if (!place) return place.error;
         return committed(session.stageFile(Named(place.value, name)));
     }},
    {"open in a directory found once",
     [](Session& session, const std::string& directory, const std::string& name) {
         auto place = session.openDirectory(directory);
         if (!place) return place.error;
         return written(session.open(Named(place.value, name), OpenMode::write));
     }},
    {"a rename (REN)",
     [](Session& session, const std::string& directory, const std::string& name) {
         if (const DosError error = written(session.open(directory + "\\RENAMED.$$$", OpenMode::write));
             error != DosError::none) {
             return error;
         }
         return session.renameFile(directory + "\\RENAMED.$$$", directory + "\\" + name);
     }},
};

std::set<std::string> hostNames(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

// The DOS name of every host entry there, as DIR shows it.
std::map<std::string, std::string> dosNamesOf(const fs::path& directory) {
    std::map<std::string, std::string> names;
    for (const std::string& name : hostNames(directory)) {
        names[name] = testing_support::dosNameOfHostEntry(directory, name).value_or("(none)");
    }
    return names;
}

class NewFileNameTest : public test::OneDriveFixture {
protected:
    // Makes a directory of its own holding `existing` (a name ending in '/'
    // is a directory), makes `c.dosName` there `way`, and checks that the
    // file is `c.expected`, found again under its DOS name, and that every
    // other entry is there as before, under its DOS name of before.
    void expectMade(const Way& way, const NewFileCase& c) {
        SCOPED_TRACE(std::string(way.name) + ": " + c.what + " (" + printableName(c.dosName) + ")");
        const std::string folder = "T" + std::to_string(++directories_);
        const fs::path directory = d() / folder;
        fs::create_directories(directory);
        for (const std::string& name : c.existing) {
            if (name.ends_with('/'))
                fs::create_directories(directory / name);
            else
                writeFile(directory / name, "old");
        }
        const std::map<std::string, std::string> before = dosNamesOf(directory);

        ASSERT_EQ(way.make(session(), "D:\\" + folder, c.dosName), DosError::none);

        std::set<std::string> expectedNames{c.expected};
        for (const auto& [name, dosName] : before) expectedNames.insert(name);
        EXPECT_EQ(hostNames(directory), expectedNames);
        EXPECT_EQ(test::readFile(directory / c.expected), "new");
        const std::map<std::string, std::string> after = dosNamesOf(directory);
        EXPECT_EQ(after.at(c.expected), c.dosName);
        for (const auto& [name, dosName] : before) EXPECT_EQ(after.at(name), dosName) << name;
        session().reload();
        EXPECT_EQ(test::identityOf(session(), "D:\\" + folder + "\\" + c.dosName), test::hostIdentity(directory / c.expected));
    }

private:
    int directories_ = 0;
};

TEST_F(NewFileNameTest, EveryWayOfMakingAFileTakesTheSpellingOfTheEntryItsStemNames) {
    for (const Way& way : kWays) {
        for (const NewFileCase& c : kCases) expectMade(way, c);
    }
}

TEST_F(NewFileNameTest, ANameThatIsAnExistingEntrysIsThatEntry) {
    for (const Way& way : kWays) {
        // Appending keeps the old bytes; a rename refuses a name that is taken.
        if (std::string_view(way.name).starts_with("open for appending") || std::string_view(way.name).starts_with("a rename")) continue;
        for (const NewFileCase& c : kExistingCases) expectMade(way, c);
    }
}

TEST_F(NewFileNameTest, NewDirectoriesAndLongNamesAreMadeAsGiven) {
    writeFile(d() / "games.arc");
    writeFile(d() / "My Stuff.arc");
    ASSERT_EQ(session().makeDirectory("D:\\GAMES"), DosError::none);
    ASSERT_EQ(session().makeDirectory("D:\\MY_S~PLG"), DosError::none);
    EXPECT_TRUE(fs::is_directory(d() / "GAMES"));
    EXPECT_TRUE(fs::is_directory(d() / "MY_S~PLG"));
    // The long-name services write the bytes they are given.
    ASSERT_EQ(written(session().open(Named::longName("D:\\", "GAMES.Dwc"), OpenMode::write)), DosError::none);
    ASSERT_EQ(committed(session().stageFile(Named::longName("D:\\", "GAMES.TXT"))), DosError::none);
    EXPECT_EQ(hostNames(d()), (std::set<std::string>{"GAMES", "GAMES.Dwc", "GAMES.TXT", "MY_S~PLG", "My Stuff.arc", "games.arc"}));
}

TEST_F(NewFileNameTest, AFileMadeAgainAfterItsNeighbourChangedFollowsTheDirectoryAsItIsNow) {
    writeFile(d() / "games.arc");
    ASSERT_EQ(written(session().open("D:\\GAMES.DWC", OpenMode::write)), DosError::none);
    ASSERT_EQ(session().deleteFile("D:\\GAMES.DWC"), DosError::none);
    // The cache learns of a change behind the layer's back by the directory's time.
    fs::remove(d() / "games.arc");
    writeFile(d() / "Games.ARC");
    fs::last_write_time(d(), fs::file_time_type::clock::now() + std::chrono::seconds(5));
    ASSERT_EQ(written(session().open("D:\\GAMES.DWC", OpenMode::write)), DosError::none);
    EXPECT_EQ(hostNames(d()), (std::set<std::string>{"Games.ARC", "Games.DWC"}));
}

}  // namespace
}  // namespace dos
