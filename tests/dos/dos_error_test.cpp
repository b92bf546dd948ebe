// Mapping of host failures to DOS errors: directly for every errno the layer
// knows, and through real failing calls in a temporary directory.

#include "dos/dos_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "dos/session.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using Op = HostOperation;

// The operation decides the result wherever one errno can mean several things. ENOENT is
// fileNotFound for open, remove and rename, but pathNotFound for makeDirectory, removeDirectory,
// changeDirectory and find. EIO is writeFault for write and create, readFault for read, and
// generalFailure for open and find. EINVAL and EPROTO give generalFailure, and 0 gives none.
TEST(FromErrno, MapsEveryHostFailure) {
    const struct {
        int error;
        Op operation;
        DosError expected;
    } cases[] = {
        {ENOENT, Op::open, DosError::fileNotFound},
        {ENOENT, Op::remove, DosError::fileNotFound},
        {ENOENT, Op::rename, DosError::fileNotFound},
        {ENOENT, Op::makeDirectory, DosError::pathNotFound},
        {ENOENT, Op::removeDirectory, DosError::pathNotFound},
        {ENOENT, Op::changeDirectory, DosError::pathNotFound},
        {ENOENT, Op::find, DosError::pathNotFound},
        {ENOTDIR, Op::open, DosError::pathNotFound},
        {EACCES, Op::open, DosError::accessDenied},
        {EPERM, Op::remove, DosError::accessDenied},
        {EROFS, Op::create, DosError::writeProtected},
        {ENOMEDIUM, Op::open, DosError::driveNotReady},
        {ENXIO, Op::open, DosError::unknownUnit},
        {ENODEV, Op::open, DosError::unknownUnit},
        {EIO, Op::write, DosError::writeFault},
        {EIO, Op::create, DosError::writeFault},
        {EIO, Op::read, DosError::readFault},
        {EIO, Op::open, DosError::generalFailure},
        {EIO, Op::find, DosError::generalFailure},
        {ENOSPC, Op::write, DosError::writeFault},
        {EDQUOT, Op::write, DosError::writeFault},
        {EBUSY, Op::removeDirectory, DosError::sharingViolation},
        {ETXTBSY, Op::open, DosError::sharingViolation},
        {EMFILE, Op::open, DosError::tooManyOpenFiles},
        {ENFILE, Op::create, DosError::tooManyOpenFiles},
        {ENOMEM, Op::read, DosError::insufficientMemory},
        {ENAMETOOLONG, Op::open, DosError::pathNotFound},
        {ELOOP, Op::open, DosError::pathNotFound},
        {EEXIST, Op::makeDirectory, DosError::accessDenied},
        {EEXIST, Op::rename, DosError::accessDenied},
        {EEXIST, Op::create, DosError::fileExists},
        {ENOTEMPTY, Op::removeDirectory, DosError::accessDenied},
        {EISDIR, Op::open, DosError::accessDenied},
        {EXDEV, Op::rename, DosError::notSameDevice},
        {EBADF, Op::read, DosError::invalidHandle},
        {EINVAL, Op::open, DosError::generalFailure},
        {EPROTO, Op::read, DosError::generalFailure},
        {0, Op::open, DosError::none},
    };
    for (const auto& c : cases) {
        // The failure text carries both inputs, since neither alone names a row. The cast is
        // needed because a scoped enum has no stream output of its own.
        EXPECT_EQ(fromErrno(c.error, c.operation), c.expected)
            << "errno " << c.error << " op " << static_cast<int>(c.operation);
    }
}

// errno of a host call that is meant to fail, 0 when it did not.
int errnoOf(int result) { return result == 0 ? 0 : errno; }
// errno is read at once, before another call can change it. An open that succeeds unexpectedly is
// closed and returned as 0, which fromErrno maps to none, so the caller's expectation of an error
// fails.
int errnoOfOpen(const fs::path& path, int flags) {
    const int fd = open(path.c_str(), flags);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

// The errno values real host calls give, mapped: the failures a temporary
// directory can produce (as root too).
TEST(FromErrno, RealHostFailures) {
    test::TemporaryDirectory temp;
    const fs::path dir = temp.path();
    test::writeFile(dir / "file");
    // writeFile makes the parent directory too, so "full" exists and is not empty. The mkdir and
    // rmdir checks below depend on both.
    test::writeFile(dir / "full" / "x");

    // Only the last part of the path is missing, so the host gives ENOENT.
    EXPECT_EQ(fromErrno(errnoOfOpen(dir / "missing", O_RDONLY), Op::open), DosError::fileNotFound);
    // A regular file stands where a directory is needed, so this is ENOTDIR and not ENOENT.
    EXPECT_EQ(fromErrno(errnoOfOpen(dir / "file" / "x", O_RDONLY), Op::open), DosError::pathNotFound);
    // Opening a directory for writing gives EISDIR whatever its permission bits are, so the check
    // holds for root, who would pass a permission check.
    EXPECT_EQ(fromErrno(errnoOfOpen(dir, O_WRONLY), Op::open), DosError::accessDenied);
    // O_DIRECTORY makes open refuse a regular file with ENOTDIR, so a directory change can be
    // tried without moving the test process.
    EXPECT_EQ(fromErrno(errnoOfOpen(dir / "file", O_RDONLY | O_DIRECTORY), Op::changeDirectory),
              DosError::pathNotFound);
    // This is ENOENT again, but for makeDirectory it means a missing parent, hence pathNotFound
    // where open gave fileNotFound.
    EXPECT_EQ(fromErrno(errnoOf(mkdir((dir / "missing" / "x").c_str(), 0777)), Op::makeDirectory),
              DosError::pathNotFound);
    // EEXIST gives accessDenied here; for Op::create the table above expects fileExists.
    EXPECT_EQ(fromErrno(errnoOf(mkdir((dir / "full").c_str(), 0777)), Op::makeDirectory), DosError::accessDenied);
    EXPECT_EQ(fromErrno(errnoOf(rmdir((dir / "full").c_str())), Op::removeDirectory), DosError::accessDenied);
    EXPECT_EQ(fromErrno(errnoOf(rmdir((dir / "file").c_str())), Op::removeDirectory), DosError::pathNotFound);
}

// The same conditions through the DOS layer, which applies attributes itself.
class SessionErrorTest : public test::DosFixture {};

// The tree is built before the session, and each item is made read-only only after its content is
// written. If "shut" lost its write bits first, an ordinary user could not create inside.txt in
// it.
TEST_F(SessionErrorTest, RealConditionsGiveDosErrors) {
    const fs::path d = root() / "d";
    test::writeFile(d / "file.txt");
    test::writeFile(d / "locked.txt");
    test::makeReadOnly(d / "locked.txt");
    test::writeFile(d / "shut" / "inside.txt");
    test::makeReadOnly(d / "shut");
    Session session({{'D', d}});

    EXPECT_EQ(session.open("D:\\MISSING.TXT", OpenMode::read).error, DosError::fileNotFound);
    // The host reports ENOENT for a missing directory as for a missing file, and fromErrno maps
    // that to fileNotFound for an open. The session therefore has to tell the two apart to give
    // pathNotFound.
    EXPECT_EQ(session.open("D:\\NODIR\\X.TXT", OpenMode::read).error, DosError::pathNotFound);
    EXPECT_EQ(session.open("D:\\LOCKED.TXT", OpenMode::write).error, DosError::accessDenied);
    // NEW.TXT does not exist, so the refusal comes from the read-only directory that would receive
    // it.
    EXPECT_EQ(session.open("D:\\SHUT\\NEW.TXT", OpenMode::write).error, DosError::accessDenied);
    EXPECT_EQ(session.open("D:\\FILE.TXT\\X.TXT", OpenMode::write).error, DosError::pathNotFound);
    EXPECT_EQ(session.changeDirectory("D:\\FILE.TXT"), DosError::pathNotFound);
    // The session maps only D:, so the drive letter fails before the path can matter.
    EXPECT_EQ(session.open("Q:\\X", OpenMode::read).error, DosError::invalidDrive);
}

// The loop also casts numbers that have no enumerator, so unnamed codes are covered. The critical
// codes are 19 to 31 and 34: 18, 32, 33 and 35 must give false.
TEST(DosError, CriticalErrorsAreTheDeviceConditions) {
    for (int code = 0; code <= 90; ++code) {
        const auto error = static_cast<DosError>(code);
        EXPECT_EQ(isCriticalError(error), (code >= 19 && code <= 31) || code == 34) << code;
    }
}

// insert returns false in its second member when the text is already in the set, so two codes that
// share a description fail at the later one, with the shared text as the message. A new enumerator
// has to be added to this list by hand to be covered.
TEST(DosError, EveryCodeHasItsOwnDescription) {
    const DosError all[] = {
        DosError::none,           DosError::invalidFunction, DosError::fileNotFound,     DosError::pathNotFound,
        DosError::tooManyOpenFiles, DosError::accessDenied,  DosError::invalidHandle,    DosError::insufficientMemory,
        DosError::invalidFormat,  DosError::invalidData,     DosError::invalidDrive,     DosError::currentDirectory,
        DosError::notSameDevice,  DosError::noMoreFiles,     DosError::writeProtected,   DosError::unknownUnit,
        DosError::driveNotReady,  DosError::unknownCommand,  DosError::dataError,        DosError::badRequestLength,
        DosError::seekError,      DosError::unknownMedia,    DosError::sectorNotFound,   DosError::outOfPaper,
        DosError::writeFault,     DosError::readFault,       DosError::generalFailure,   DosError::sharingViolation,
        DosError::lockViolation,  DosError::invalidDiskChange, DosError::fileExists,     DosError::cannotMake,
    };
    std::set<std::string> texts;
    for (DosError error : all) EXPECT_TRUE(texts.insert(describe(error)).second) << describe(error);
    EXPECT_EQ(describe(DosError::fileNotFound), "File not found");
    EXPECT_EQ(describe(DosError::driveNotReady), "Not ready");
    // 99 is not in the list above and shows the fallback, a text built from the number.
    EXPECT_EQ(describe(static_cast<DosError>(99)), "Error 99");
}

}  // namespace
}  // namespace dos
