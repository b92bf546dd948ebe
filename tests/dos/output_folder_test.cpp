// Host folders a batch writes into by host path (kavren -o DIR): where a
// folder to be made would lie, the folders of a path made, a file in the way
// told in the host's words, and a new file's spelling given without ever
// replacing an entry.

#include <gtest/gtest.h>

#include <filesystem>

#include "dos/output_folder.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

class OutputFolders : public test::DosFixture {};

TEST_F(OutputFolders, APathIsMadeAbsoluteByItsTextAlone) {
    fs::create_directories(root() / "real");
    fs::create_directory_symlink(root() / "real", root() / "link");
    // The expected values of the relative rows are built on the working directory of the test
    // process, read at run time. In "./out//sub/" the leading dot, the doubled slash and the
    // closing slash drop out, which leaves here + "/out/sub".
    const std::string here = fs::current_path().string();
    const struct {
        std::string given;
        std::string absolute;
    } cases[] = {
        {"out", here + "/out"},
        {"out/", here + "/out"},
        {"./out//sub/", here + "/out/sub"},
        {"bbs/../old", here + "/old"},
        {"link/../x", here + "/x"},  // by the text: the link is not followed
        {"/", "/"},
        {"/srv//dwc/.", "/srv/dwc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(absoluteHostPathText(c.given), c.absolute);
    }
}

TEST_F(OutputFolders, TellWhereAFolderToBeMadeWouldLie) {
    fs::create_directories(root() / "tree" / "sub");
    fs::create_directory_symlink(root() / "tree" / "sub", root() / "into");
    writeFile(root() / "plain.txt");
    // Each path is taken below root(). The blocked flag stands for the message "Not a directory";
    // a blocked row expects no nearest folder, although root() itself lies above the file.
    const struct {
        std::string path;
        bool exists;
        fs::path nearest;  // empty: none
        bool blocked;
    } cases[] = {
        {"tree", true, root() / "tree", false},
        {"tree/sub/new/deeper", false, root() / "tree" / "sub", false},
        {"into/new", false, root() / "tree" / "sub", false},  // a link on the way is followed
        {"into", true, root() / "tree" / "sub", false},
        {"plain.txt", false, {}, true},
        {"plain.txt/below", false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FolderPlace place = placeOfFolder((root() / c.path).string());
        EXPECT_EQ(place.exists, c.exists);
        // Folders are compared by host identity, not by path text, so the rows through the link
        // "into" can expect tree/sub. For "tree/sub/new/deeper" the last two folders are missing,
        // and tree/sub is the deepest one that exists.
        EXPECT_EQ(place.nearest, c.nearest.empty() ? std::nullopt : test::hostIdentity(c.nearest));
        EXPECT_EQ(place.blocked.value_or("none"), c.blocked ? "Not a directory" : "none");
    }
}

TEST_F(OutputFolders, AreMadeWithEveryFolderAboveThemOrSayWhyNot) {
    EXPECT_EQ(makeHostFolders((root() / "out" / "bbs" / "1991" / "old").string()), std::nullopt);
    EXPECT_TRUE(fs::is_directory(root() / "out" / "bbs" / "1991" / "old"));
    EXPECT_EQ(makeHostFolders((root() / "out" / "bbs").string()), std::nullopt) << "a folder that is there is fine";
    // A relative path is made below the working directory, which the next check takes to be
    // root().
    EXPECT_EQ(makeHostFolders("relative/made"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(root() / "relative" / "made"));

    writeFile(root() / "out" / "file");
    // A plain file stops the call both as the last element and as a folder on the way, with the
    // same words.
    EXPECT_EQ(makeHostFolders((root() / "out" / "file").string()), "Not a directory");
    EXPECT_EQ(makeHostFolders((root() / "out" / "file" / "below").string()), "Not a directory");
}

TEST_F(OutputFolders, GiveANewFileItsSpellingButNeverOverAnotherEntry) {
    const fs::path out = root() / "out";
    writeFile(out / "MY_S~PLG.DWC", "the new DWC");
    EXPECT_EQ(renameInHostFolder(out.string(), "MY_S~PLG.DWC", "My Stuff.dwc"), std::nullopt);
    EXPECT_EQ(test::readFile(out / "My Stuff.dwc"), "the new DWC");
    EXPECT_FALSE(fs::exists(out / "MY_S~PLG.DWC"));

    writeFile(out / "GAMES.DWC", "the new one");
    // The two names differ in case alone and must be two files, so this needs a host file system
    // that tells case apart.
    writeFile(out / "games.dwc", "the user's");
    // A plain POSIX rename would silently replace the target. The refusal has to leave both files
    // with their own bytes, which the next two checks read back.
    EXPECT_EQ(renameInHostFolder(out.string(), "GAMES.DWC", "games.dwc"), "File exists");
    EXPECT_EQ(test::readFile(out / "games.dwc"), "the user's");
    EXPECT_EQ(test::readFile(out / "GAMES.DWC"), "the new one");
    EXPECT_EQ(renameInHostFolder(out.string(), "NONE.DWC", "none.dwc"), "No such file or directory");
}

}  // namespace
}  // namespace dos
