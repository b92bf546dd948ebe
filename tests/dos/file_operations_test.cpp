// Making, removing, deleting, renaming and opening through the DOS layer, with
// DOS attributes applied the same way for root: no owner write permission
// means read-only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/dos_name.h"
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
    FileOperationsTest() {
        writeFile(d() / "file.txt", "old");
        writeFile(d() / "locked.txt", "keep");
        makeReadOnly(d() / "locked.txt");
        writeFile(d() / "shut" / "inside.txt", "in");
        makeReadOnly(d() / "shut");
        writeFile(d() / "full" / "x.txt");
        writeFile(d() / "dotted" / ".hidden");
        fs::create_directories(d() / "empty");
        writeFile(d() / "longfilename.txt", "long");
        fs::create_directories(root() / "e");
        fs::current_path(d());
        session_ = std::make_unique<Session>(std::vector<DriveMapping>{{'D', d()}, {'E', root() / "e"}, {'F', root()}});
    }
    fs::path d() const { return root() / "d"; }
    Session& session() { return *session_; }

    // Writes through a descriptor from openFile and closes it.
    DosError writeThrough(std::string_view path, OpenMode mode, std::string_view text) {
        const auto fd = session().openFile(path, mode);
        if (!fd) return fd.error;
        const bool written = write(fd.value, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd.value);
        return written ? DosError::none : DosError::writeFault;
    }

private:
    std::unique_ptr<Session> session_;
};

TEST_F(FileOperationsTest, MakeDirectory) {
    EXPECT_EQ(session().makeDirectory("newdir"), DosError::none);
    EXPECT_TRUE(fs::is_directory(d() / "NEWDIR"));  // created under its DOS name
    EXPECT_EQ(session().makeDirectory("NewDir"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("FILE.TXT"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("D:\\"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("NUL"), DosError::accessDenied);
    EXPECT_EQ(session().makeDirectory("NOPE\\SUB"), DosError::pathNotFound);
    EXPECT_EQ(session().makeDirectory("A+B"), DosError::pathNotFound);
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
    EXPECT_EQ(session().removeDirectory("NOPE"), DosError::pathNotFound);
    EXPECT_EQ(session().removeDirectory("FILE.TXT"), DosError::pathNotFound);
    EXPECT_EQ(session().removeDirectory("NUL"), DosError::pathNotFound);
    writeFile(d() / "shut2" / "sub" / ".keep");
    fs::remove(d() / "shut2" / "sub" / ".keep");
    makeReadOnly(d() / "shut2");
    EXPECT_EQ(session().removeDirectory("SHUT2\\SUB"), DosError::accessDenied);
    EXPECT_TRUE(fs::exists(d() / "shut2" / "sub"));
}

TEST_F(FileOperationsTest, RemoveDirectoryRefusesEveryDrivesCurrentDirectory) {
    fs::create_directories(d() / "here");
    fs::create_directories(root() / "e" / "there");
    ASSERT_EQ(session().changeDirectory("HERE"), DosError::none);
    ASSERT_EQ(session().changeDirectory("E:\\THERE"), DosError::none);
    EXPECT_EQ(session().removeDirectory("."), DosError::currentDirectory);
    EXPECT_EQ(session().removeDirectory("D:\\HERE"), DosError::currentDirectory);
    EXPECT_EQ(session().removeDirectory("E:\\THERE"), DosError::currentDirectory);  // not the current drive
    // The same host directory under another drive is the same directory.
    EXPECT_EQ(session().removeDirectory("F:\\E\\THERE"), DosError::currentDirectory);
    ASSERT_EQ(session().changeDirectory("E:\\"), DosError::none);
    EXPECT_EQ(session().removeDirectory("E:\\THERE"), DosError::none);
}

TEST_F(FileOperationsTest, DeleteFile) {
    EXPECT_EQ(session().deleteFile("file.txt"), DosError::none);
    EXPECT_FALSE(fs::exists(d() / "file.txt"));
    EXPECT_EQ(session().deleteFile("FILE.TXT"), DosError::fileNotFound);
    EXPECT_EQ(session().deleteFile("LOCKED.TXT"), DosError::accessDenied);
    EXPECT_TRUE(fs::exists(d() / "locked.txt"));
    EXPECT_EQ(session().deleteFile("SHUT\\INSIDE.TXT"), DosError::accessDenied);
    EXPECT_TRUE(fs::exists(d() / "shut" / "inside.txt"));
    EXPECT_EQ(session().deleteFile("EMPTY"), DosError::accessDenied);
    EXPECT_EQ(session().deleteFile("NUL"), DosError::accessDenied);
    EXPECT_EQ(session().deleteFile("NOPE\\X.TXT"), DosError::pathNotFound);
    EXPECT_EQ(session().deleteFile("LONG~LMQ.TXT"), DosError::none);  // the alias deletes its host file
    EXPECT_FALSE(fs::exists(d() / "longfilename.txt"));
}

TEST_F(FileOperationsTest, RenameFile) {
    EXPECT_EQ(session().renameFile("file.txt", "renamed.txt"), DosError::none);
    EXPECT_EQ(readFile(d() / "RENAMED.TXT"), "old");
    EXPECT_EQ(session().renameFile("RENAMED.TXT", "EMPTY\\MOVED.TXT"), DosError::none);  // moves within a drive
    EXPECT_EQ(readFile(d() / "empty" / "MOVED.TXT"), "old");
    EXPECT_EQ(session().renameFile("LONG~LMQ.TXT", "SHORT.TXT"), DosError::none);
    EXPECT_EQ(readFile(d() / "SHORT.TXT"), "long");

    EXPECT_EQ(session().renameFile("SHORT.TXT", "EMPTY\\MOVED.TXT"), DosError::accessDenied);  // name taken
    EXPECT_EQ(readFile(d() / "empty" / "MOVED.TXT"), "old");
    EXPECT_EQ(session().renameFile("SHORT.TXT", "E:\\SHORT.TXT"), DosError::notSameDevice);
    EXPECT_EQ(session().renameFile("MISSING.TXT", "X.TXT"), DosError::fileNotFound);
    EXPECT_EQ(session().renameFile("LOCKED.TXT", "X.TXT"), DosError::accessDenied);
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
    EXPECT_EQ(writeThrough("APPENDED.TXT", OpenMode::append, "a"), DosError::none);
    EXPECT_EQ(readFile(d() / "APPENDED.TXT"), "a");

    const auto fd = session().openFile("long~lmq.txt", OpenMode::read);
    ASSERT_TRUE(fd.ok());
    char buffer[8] = {};
    EXPECT_EQ(read(fd.value, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "long");
    EXPECT_NE(fcntl(fd.value, F_GETFD) & FD_CLOEXEC, 0);
    close(fd.value);

    EXPECT_EQ(session().openFile("MISSING.TXT", OpenMode::read).error, DosError::fileNotFound);
    EXPECT_EQ(session().openFile("EMPTY", OpenMode::read).error, DosError::accessDenied);
    EXPECT_EQ(session().openFile("EMPTY", OpenMode::write).error, DosError::accessDenied);
    EXPECT_EQ(session().openFile("*.TXT", OpenMode::write).error, DosError::fileNotFound);
    EXPECT_EQ(session().openFile("NOPE\\X.TXT", OpenMode::write).error, DosError::pathNotFound);
}

TEST_F(FileOperationsTest, ReadOnlyFilesAndDirectoriesAsRootToo) {
    EXPECT_EQ(session().openFile("LOCKED.TXT", OpenMode::write).error, DosError::accessDenied);
    EXPECT_EQ(session().openFile("LOCKED.TXT", OpenMode::append).error, DosError::accessDenied);
    EXPECT_EQ(readFile(d() / "locked.txt"), "keep");
    const auto reading = session().openFile("LOCKED.TXT", OpenMode::read);
    ASSERT_TRUE(reading.ok());
    close(reading.value);

    // A read-only directory takes no new entries, but its files keep their own attributes.
    EXPECT_EQ(session().openFile("SHUT\\NEW.TXT", OpenMode::write).error, DosError::accessDenied);
    EXPECT_FALSE(fs::exists(d() / "shut" / "NEW.TXT"));
    EXPECT_EQ(writeThrough("SHUT\\INSIDE.TXT", OpenMode::write, "changed"), DosError::none);
    EXPECT_EQ(readFile(d() / "shut" / "inside.txt"), "changed");

    const auto listed = session().find("LOCKED.TXT", false);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed.value[0].readOnly);
}

TEST_F(FileOperationsTest, DevicesNeverReachTheHost) {
    EXPECT_EQ(writeThrough("NUL", OpenMode::write, "gone"), DosError::none);
    EXPECT_EQ(writeThrough("D:\\EMPTY\\NUL.TXT", OpenMode::write, "gone"), DosError::none);
    EXPECT_FALSE(fs::exists(d() / "empty" / "NUL.TXT"));
    EXPECT_FALSE(fs::exists(d() / "NUL"));

    const auto console = session().openFile("CON", OpenMode::write);
    ASSERT_TRUE(console.ok());
    EXPECT_GT(console.value, 2);
    struct stat consoleInfo {}, standardOutput {};
    fstat(console.value, &consoleInfo);
    fstat(STDOUT_FILENO, &standardOutput);
    EXPECT_EQ(consoleInfo.st_ino, standardOutput.st_ino);
    close(console.value);

    EXPECT_EQ(session().openFile("PRN", OpenMode::write).error, DosError::driveNotReady);
    EXPECT_EQ(session().openFile("COM1:", OpenMode::write).error, DosError::driveNotReady);
    EXPECT_EQ(session().openFile("CLOCK$", OpenMode::read).error, DosError::accessDenied);
}

TEST_F(FileOperationsTest, OnlyOrdinaryFilesOpen) {
    ASSERT_EQ(mkfifo((d() / "PIPE").c_str(), 0600), 0);
    EXPECT_EQ(session().openFile("PIPE", OpenMode::read).error, DosError::accessDenied);   // and does not block
    EXPECT_EQ(session().openFile("PIPE", OpenMode::write).error, DosError::accessDenied);
    fs::create_symlink(d() / "gone", d() / "DANGLING");
    EXPECT_EQ(session().openFile("DANGLING", OpenMode::write).error, DosError::accessDenied);
    EXPECT_FALSE(fs::exists(d() / "gone"));  // never created through the link
}

}  // namespace
}  // namespace dos
