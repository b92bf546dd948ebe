// Making, removing, deleting, renaming and opening through the DOS layer, with
// DOS attributes applied the same way for root: no owner write permission
// means read-only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/detail/open_file.h"
#include "dos/dos_name.h"
#include "dos/dos_path_text.h"
#include "dos/session.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::makeReadOnly;
using test::readFile;
using test::writeFile;

// D: and E: over temporary directories, F: over both; the run starts at D:\.
class FileOperationsTest : public test::DosFixture {
protected:
    // Host names here are in lower case while most tests ask in upper case, so a lookup finds them
    // only if names are folded. Each test gets a fresh fixture and may delete or rename what it
    // likes.
    FileOperationsTest() {
        writeFile(d() / "file.txt", "old");
        writeFile(d() / "locked.txt", "keep");
        makeReadOnly(d() / "locked.txt");
        writeFile(d() / "shut" / "inside.txt", "in");
        // Done after inside.txt exists: without owner write permission on the directory, the host
        // would refuse a non-root run the new file.
        makeReadOnly(d() / "shut");
        writeFile(d() / "full" / "x.txt");
        writeFile(d() / "dotted" / ".hidden");
        fs::create_directories(d() / "empty");
        // The base name has 12 characters, more than the 8 a DOS name holds, so the tests reach
        // this file through its alias LONG~0IK.TXT.
        writeFile(d() / "longfilename.txt", "long");
        fs::create_directories(root() / "e");
        fs::current_path(d());
        // Built last, once the drive directories exist and the process stands in d(), so names
        // without a drive are looked up on D:. F: covers the parent of the other two, which makes
        // E:\THERE and F:\E\THERE one host directory.
        session_ = std::make_unique<Session>(std::vector<DriveMapping>{{'D', d()}, {'E', root() / "e"}, {'F', root()}});
    }
    fs::path d() const { return root() / "d"; }
    Session& session() { return *session_; }

    // Writes through a file from open() and closes it.
    DosError writeThrough(std::string_view path, OpenMode mode, std::string_view text) {
        // Returns the first error of open, write and close, so DosError::none means that all three
        // succeeded. A failed write returns without calling close().
        auto file = session().open(path, mode);
        if (!file) return file.error;
        if (const DosError error = file.value.write(text); error != DosError::none) return error;
        return file.value.close();
    }

private:
    // Held by pointer because the Session can be made only after the constructor body has prepared
    // the directories.
    std::unique_ptr<Session> session_;
};

TEST_F(FileOperationsTest, MakeDirectory) {
    EXPECT_EQ(session().makeDirectory("newdir"), DosError::none);
    EXPECT_TRUE(fs::is_directory(d() / "NEWDIR"));  // created under its DOS name
    // Folds to NEWDIR, which the first call made. A name already taken by a directory, a file, the
    // root or a device answers accessDenied.
    EXPECT_EQ(session().makeDirectory("NewDir"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("FILE.TXT"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("D:\\"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("NUL"), DosError::accessDenied);
    // A missing parent is pathNotFound, and so is a name that DOS does not allow, as A+B below
    // with its plus sign.
    EXPECT_EQ(session().makeDirectory("NOPE\\SUB"), DosError::pathNotFound);
    EXPECT_EQ(session().makeDirectory("A+B"), DosError::pathNotFound);
    // SHUT lacks owner write permission, so it takes no new entry. The host would let root create
    // it, hence the check that nothing appeared.
    EXPECT_EQ(session().makeDirectory("SHUT\\SUB"), DosError::accessDenied);
    EXPECT_FALSE(fs::exists(d() / "shut" / "SUB"));
    EXPECT_EQ(session().makeDirectory("Q:\\X"), DosError::invalidDrive);
}

TEST_F(FileOperationsTest, RemoveDirectory) {
    EXPECT_EQ(session().removeDirectory("EMPTY"), DosError::none);
    EXPECT_FALSE(fs::exists(d() / "empty"));
    EXPECT_EQ(session().removeDirectory("FULL"), DosError::accessDenied);
    EXPECT_EQ(session().removeDirectory("DOTTED"), DosError::accessDenied);  // a hidden entry is still an entry
    EXPECT_EQ(session().removeDirectory("D:\\"), DosError::accessDenied);
    // Whatever is not a directory answers pathNotFound here: a missing name, an ordinary file or a
    // device.
    EXPECT_EQ(session().removeDirectory("NOPE"), DosError::pathNotFound);
    EXPECT_EQ(session().removeDirectory("FILE.TXT"), DosError::pathNotFound);
    EXPECT_EQ(session().removeDirectory("NUL"), DosError::pathNotFound);
    // Writing and removing .keep leaves shut2/sub in place and empty. The refusal below can then
    // come only from the read-only parent, not from an entry left in SUB.
    writeFile(d() / "shut2" / "sub" / ".keep");
    fs::remove(d() / "shut2" / "sub" / ".keep");
    makeReadOnly(d() / "shut2");
    EXPECT_EQ(session().removeDirectory("SHUT2\\SUB"), DosError::accessDenied);
    EXPECT_TRUE(fs::exists(d() / "shut2" / "sub"));
}

TEST_F(FileOperationsTest, RemoveDirectoryRefusesEveryDrivesCurrentDirectory) {
    fs::create_directories(d() / "here");
    fs::create_directories(root() / "e" / "there");
    // Drives keep separate current directories: these two calls set one for D: and one for E:, and
    // D: stays the current drive.
    ASSERT_EQ(session().changeDirectory("HERE"), DosError::none);
    ASSERT_EQ(session().changeDirectory("E:\\THERE"), DosError::none);
    EXPECT_EQ(session().removeDirectory("."), DosError::currentDirectory);
    EXPECT_EQ(session().removeDirectory("D:\\HERE"), DosError::currentDirectory);
    EXPECT_EQ(session().removeDirectory("E:\\THERE"), DosError::currentDirectory);  // not the current drive
    // The same host directory under another drive is the same directory.
    EXPECT_EQ(session().removeDirectory("F:\\E\\THERE"), DosError::currentDirectory);
    // Moves E: back to its root, so THERE is no longer a current directory and the same call that
    // was refused above now succeeds.
    ASSERT_EQ(session().changeDirectory("E:\\"), DosError::none);
    EXPECT_EQ(session().removeDirectory("E:\\THERE"), DosError::none);
}

TEST_F(FileOperationsTest, DeleteFile) {
    EXPECT_EQ(session().deleteFile("file.txt"), DosError::none);
    EXPECT_FALSE(fs::exists(d() / "file.txt"));
    EXPECT_EQ(session().deleteFile("FILE.TXT"), DosError::fileNotFound);
    EXPECT_EQ(session().deleteFile("LOCKED.TXT"), DosError::accessDenied);
    EXPECT_TRUE(fs::exists(d() / "locked.txt"));
    // inside.txt is itself writable; the refusal comes from its directory, because deleting a file
    // changes the directory that holds it.
    EXPECT_EQ(session().deleteFile("SHUT\\INSIDE.TXT"), DosError::accessDenied);
    EXPECT_TRUE(fs::exists(d() / "shut" / "inside.txt"));
    EXPECT_EQ(session().deleteFile("EMPTY"), DosError::accessDenied);
    EXPECT_EQ(session().deleteFile("NUL"), DosError::accessDenied);
    EXPECT_EQ(session().deleteFile("NOPE\\X.TXT"), DosError::pathNotFound);
    EXPECT_EQ(session().deleteFile("LONG~0IK.TXT"), DosError::none);  // the alias deletes its host file
    EXPECT_FALSE(fs::exists(d() / "longfilename.txt"));
}

// A directory found once answers resolve and deleteFile for a name in it
// as the calls by the whole path do, and a directory that went answers
// pathNotFound, never a file elsewhere.
TEST_F(FileOperationsTest, DeleteAndIdentityByDirectoryAnswerAsByPath) {
    struct Case {
        const char* directory;
        const char* name;
        bool identified;  // a file or directory there, not a device
        DosError deleted;
    };
    // The rows run in order on one session and deletions last, so a row must not rely on a file
    // that an earlier row deleted. The two expectations are independent: NUL has no identity, yet
    // deleting it is accessDenied and not fileNotFound.
    const Case cases[] = {
        {"D:\\", "file.txt", true, DosError::none},              // DOS names fold
        {"D:\\", "LONG~0IK.TXT", true, DosError::none},          // the alias deletes its host file
        {"D:\\", "LOCKED.TXT", true, DosError::accessDenied},
        {"D:\\SHUT", "INSIDE.TXT", true, DosError::accessDenied},  // its directory takes no changes
        {"D:\\", "EMPTY", true, DosError::accessDenied},
        {"D:\\", "NUL", false, DosError::accessDenied},
        {"D:\\", "MISSING.TXT", false, DosError::fileNotFound},
        {"D:\\", "FULL\\X.TXT", false, DosError::fileNotFound},   // one name, no path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " " + c.name);
        auto directory = session().openDirectory(c.directory);
        ASSERT_TRUE(directory);
        const auto identity = dos::test::identityOf(session(), {directory.value, c.name});
        EXPECT_EQ(identity.has_value(), c.identified);
        if (c.identified) {
            // Compared before the deletion, while the entry still exists: the directory with a
            // name must lead to the same host object as the joined path.
            EXPECT_EQ(identity, dos::test::identityOf(session(), joinPath(c.directory, c.name)));
        }
        EXPECT_EQ(session().deleteFile({directory.value, c.name}), c.deleted);
        if (c.deleted == DosError::none) {
            EXPECT_EQ(dos::test::identityOf(session(), {directory.value, c.name}), std::nullopt);
            EXPECT_FALSE(session().resolve({directory.value, c.name}).value.exists);  // the layer's cache saw it go
        }
    }
    EXPECT_FALSE(fs::exists(d() / "file.txt"));
    EXPECT_FALSE(fs::exists(d() / "longfilename.txt"));
    EXPECT_TRUE(fs::exists(d() / "locked.txt"));
    EXPECT_TRUE(fs::exists(d() / "shut" / "inside.txt"));
    // The row that passed FULL\X.TXT as a single name must not have been taken as a path to this
    // file.
    EXPECT_TRUE(fs::exists(d() / "full" / "x.txt"));

    auto full = session().openDirectory("D:\\FULL");
    ASSERT_TRUE(full);
    // Removes the directory on the host behind the session's back, so the directory value in full
    // now refers to something that is gone.
    fs::remove_all(d() / "full");
    writeFile(d() / "x.txt");  // a file of the same name elsewhere is not reached
    EXPECT_EQ(dos::test::identityOf(session(), {full.value, "X.TXT"}), std::nullopt);
    // The answer is pathNotFound because the directory itself is missing; a missing name in a
    // directory that still exists gave fileNotFound in the table above.
    EXPECT_EQ(session().deleteFile({full.value, "X.TXT"}), DosError::pathNotFound);
    EXPECT_TRUE(fs::exists(d() / "x.txt"));
}

TEST_F(FileOperationsTest, RenameFile) {
    // The steps build on each other: file.txt becomes RENAMED.TXT and then EMPTY\MOVED.TXT,
    // holding "old", and longfilename.txt becomes SHORT.TXT, holding "long". The refusals below
    // need both results in place.
    EXPECT_EQ(session().renameFile("file.txt", "renamed.txt"), DosError::none);
    EXPECT_EQ(readFile(d() / "RENAMED.TXT"), "old");
    EXPECT_EQ(session().renameFile("RENAMED.TXT", "EMPTY\\MOVED.TXT"), DosError::none);  // moves within a drive
    EXPECT_EQ(readFile(d() / "empty" / "MOVED.TXT"), "old");
    EXPECT_EQ(session().renameFile("LONG~0IK.TXT", "SHORT.TXT"), DosError::none);
    EXPECT_EQ(readFile(d() / "SHORT.TXT"), "long");

    EXPECT_EQ(session().renameFile("SHORT.TXT", "EMPTY\\MOVED.TXT"), DosError::accessDenied);  // name taken
    // Still "old" and not "long", so the refused rename did not overwrite its target.
    EXPECT_EQ(readFile(d() / "empty" / "MOVED.TXT"), "old");
    // Both drives lie under the same temporary root, so the refusal follows from the drives
    // differing, not from the host being unable to move the file.
    EXPECT_EQ(session().renameFile("SHORT.TXT", "E:\\SHORT.TXT"), DosError::notSameDevice);
    EXPECT_EQ(session().renameFile("MISSING.TXT", "X.TXT"), DosError::fileNotFound);
    EXPECT_EQ(session().renameFile("LOCKED.TXT", "X.TXT"), DosError::accessDenied);
    // A rename changes the directory it leaves and the one it enters, so a read-only directory on
    // either side refuses it, as this call and the next show.
    EXPECT_EQ(session().renameFile("SHORT.TXT", "SHUT\\X.TXT"), DosError::accessDenied);
    EXPECT_EQ(session().renameFile("SHUT\\INSIDE.TXT", "X.TXT"), DosError::accessDenied);
    EXPECT_EQ(session().renameFile("EMPTY", "X"), DosError::accessDenied);
    EXPECT_EQ(session().renameFile("SHORT.TXT", "NUL"), DosError::accessDenied);
    EXPECT_EQ(session().renameFile("SHORT.TXT", "A+B"), DosError::fileNotFound);
    EXPECT_TRUE(fs::exists(d() / "SHORT.TXT"));
}

TEST_F(FileOperationsTest, OpenFileForReadWriteAppend) {
    EXPECT_EQ(writeThrough("new.txt", OpenMode::write, "hello"), DosError::none);
    EXPECT_EQ(readFile(d() / "NEW.TXT"), "hello");
    EXPECT_EQ(writeThrough("NEW.TXT", OpenMode::append, " world"), DosError::none);
    EXPECT_EQ(readFile(d() / "NEW.TXT"), "hello world");
    EXPECT_EQ(writeThrough("FILE.TXT", OpenMode::write, "new"), DosError::none);  // truncates the host file
    EXPECT_EQ(readFile(d() / "file.txt"), "new");
    EXPECT_FALSE(fs::exists(d() / "FILE.TXT"));  // no second file under the upper-case name
    // Append creates a file that does not exist yet, as write does.
    EXPECT_EQ(writeThrough("APPENDED.TXT", OpenMode::append, "a"), DosError::none);
    EXPECT_EQ(readFile(d() / "APPENDED.TXT"), "a");

    auto file = session().open("long~0ik.txt", OpenMode::read);
    ASSERT_TRUE(file.ok());
    // Zeroed and larger than the file: the read returns 4 of 8 bytes, and the zeros left behind
    // end the string compared below.
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(file.value.read(buffer).value, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer)), "long");
    // A child process never inherits it.
    EXPECT_NE(fcntl(detail::FileAccess::descriptor(file.value), F_GETFD) & FD_CLOEXEC, 0);

    EXPECT_EQ(session().open("MISSING.TXT", OpenMode::read).error, DosError::fileNotFound);
    EXPECT_EQ(session().open("EMPTY", OpenMode::read).error, DosError::accessDenied);
    EXPECT_EQ(session().open("EMPTY", OpenMode::write).error, DosError::accessDenied);
    EXPECT_EQ(session().open("*.TXT", OpenMode::write).error, DosError::fileNotFound);
    EXPECT_EQ(session().open("NOPE\\X.TXT", OpenMode::write).error, DosError::pathNotFound);
}

TEST_F(FileOperationsTest, ReadOnlyFilesAndDirectoriesAsRootToo) {
    // The host lets root write despite missing permission bits, so under root this refusal has to
    // come from the DOS layer.
    EXPECT_EQ(session().open("LOCKED.TXT", OpenMode::write).error, DosError::accessDenied);
    EXPECT_EQ(session().open("LOCKED.TXT", OpenMode::append).error, DosError::accessDenied);
    EXPECT_EQ(readFile(d() / "locked.txt"), "keep");
    EXPECT_TRUE(session().open("LOCKED.TXT", OpenMode::read).ok());

    // A read-only directory takes no new entries, but its files keep their own attributes.
    EXPECT_EQ(session().open("SHUT\\NEW.TXT", OpenMode::write).error, DosError::accessDenied);
    EXPECT_FALSE(fs::exists(d() / "shut" / "NEW.TXT"));
    // Rewriting an existing file leaves its directory's entries alone, so SHUT does not prevent
    // it, although it does prevent deleting or renaming the same file.
    EXPECT_EQ(writeThrough("SHUT\\INSIDE.TXT", OpenMode::write, "changed"), DosError::none);
    EXPECT_EQ(readFile(d() / "shut" / "inside.txt"), "changed");

    const auto listed = session().find("LOCKED.TXT", false);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed.value[0].readOnly);
}

TEST_F(FileOperationsTest, DevicesNeverReachTheHost) {
    EXPECT_EQ(writeThrough("NUL", OpenMode::write, "gone"), DosError::none);
    // A device name stays the device with a directory before it and an extension after it, so no
    // NUL.TXT is made in EMPTY.
    EXPECT_EQ(writeThrough("D:\\EMPTY\\NUL.TXT", OpenMode::write, "gone"), DosError::none);
    EXPECT_FALSE(fs::exists(d() / "empty" / "NUL.TXT"));
    EXPECT_FALSE(fs::exists(d() / "NUL"));

    const auto console = session().open("CON", OpenMode::write);
    ASSERT_TRUE(console.ok());
    EXPECT_TRUE(console.value.isDevice());
    // Standard output itself, under a descriptor of its own that redirecting the standard ones leaves alone.
    EXPECT_GT(detail::FileAccess::descriptor(console.value), 2);
    // A duplicated descriptor has another number but the same device and inode, so comparing these
    // shows that CON leads to standard output.
    struct stat standardOutput {};
    fstat(STDOUT_FILENO, &standardOutput);
    EXPECT_EQ(console.value.identity(), (FileIdentity{standardOutput.st_dev, standardOutput.st_ino}));

    EXPECT_EQ(session().open("PRN", OpenMode::write).error, DosError::driveNotReady);
    EXPECT_EQ(session().open("COM1:", OpenMode::write).error, DosError::driveNotReady);
    EXPECT_EQ(session().open("CLOCK$", OpenMode::read).error, DosError::accessDenied);
}

TEST_F(FileOperationsTest, OnlyOrdinaryFilesOpen) {
    // Mode 0600 includes owner write, so the refusals below are due to the file being a pipe, not
    // to a read-only attribute. A plain blocking open for reading would wait here until a writer
    // came.
    ASSERT_EQ(mkfifo((d() / "PIPE").c_str(), 0600), 0);
    EXPECT_EQ(session().open("PIPE", OpenMode::read).error, DosError::accessDenied);   // and does not block
    EXPECT_EQ(session().open("PIPE", OpenMode::write).error, DosError::accessDenied);
    // The target does not exist. A host open that creates files would follow the link and make it,
    // which the last check rules out.
    fs::create_symlink(d() / "gone", d() / "DANGLING");
    EXPECT_EQ(session().open("DANGLING", OpenMode::write).error, DosError::accessDenied);
    EXPECT_FALSE(fs::exists(d() / "gone"));  // never created through the link
}

}  // namespace
}  // namespace dos
