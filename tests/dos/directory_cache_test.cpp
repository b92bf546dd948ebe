// The directory cache under path resolution: a directory's names are read
// once for many names, the layer's own changes keep it right, and changes
// made elsewhere are seen when the directory's time moved, or after reload().

#include "dos/detail/directory_cache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "dos/ascii_case.h"
#include "dos/detail/host_directory_storage.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "dos_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// Gives a directory a modification time long past, so that any change made
// after it shows as a new time whatever the clock's granularity.
void ageDirectory(const fs::path& directory) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
}

class DirectoryCacheTest : public test::OneDriveFixture {
protected:
    DirectoryCacheTest() {
        writeFile(d() / "one.txt", "1");
        writeFile(d() / "longfilename.txt", "long");
    }
    bool exists(std::string_view dosPath) {
        auto resolved = session().resolve(dosPath);
        return resolved && resolved.value.exists;
    }
};

// Names of many letters are looked up in the names read; names of few, by
// a look at each case variant, until the looks would cost more than a read.
TEST_F(DirectoryCacheTest, ReadsADirectoryOnceForManyNames) {
    detail::HostDirectoryStorage storage(d());
    detail::DirectoryCache cache;
    ageDirectory(d());
    for (const char* prefix : {"NEW", "N"}) {
        SCOPED_TRACE(prefix);
        cache.clear();
        const std::size_t readsBefore = cache.reads();
        for (int i = 0; i < 50; ++i) {
            const std::string name = prefix + std::to_string(i) + ".TXT";
            auto found = cache.storedNameOf(storage, 'D', {}, name);
            ASSERT_TRUE(found);
            EXPECT_FALSE(found.value);
            // A new file's name is worked out from the names read.
            auto made = cache.newFileName(storage, 'D', {}, name);
            ASSERT_TRUE(made);
            EXPECT_EQ(made.value, name);
            // What the layer itself creates it tells the cache, which then reads
            // the directory's new time instead of its names.
            writeFile(d() / name);
            cache.added(storage, 'D', {}, name);
        }
        EXPECT_EQ(cache.reads() - readsBefore, 1u);
    }
    const std::size_t reads = cache.reads();
    auto alias = cache.storedNameOf(storage, 'D', {}, "LONG~0IK.TXT");
    ASSERT_TRUE(alias && alias.value);
    EXPECT_EQ(*alias.value, "longfilename.txt");
    auto last = cache.dosNameOf(storage, 'D', {}, "NEW49.TXT");
    ASSERT_TRUE(last && last.value);
    EXPECT_EQ(*last.value, "NEW49.TXT");
    auto lent = cache.newFileName(storage, 'D', {}, "LONG~0IK.DWC");
    ASSERT_TRUE(lent);
    EXPECT_EQ(lent.value, "longfilename.dwc");
    EXPECT_EQ(cache.reads(), reads);
}

TEST_F(DirectoryCacheTest, AliasesFollowTheNamesTheLayerAdds) {
    detail::HostDirectoryStorage storage(d());
    detail::DirectoryCache cache;
    auto before = cache.storedNameOf(storage, 'D', {}, "LONG~0IK.TXT");
    ASSERT_TRUE(before && before.value);
    // A host name that sorts before it takes the alias; the old one gets a tail.
    writeFile(d() / "LONG~0IK.TXT");
    cache.added(storage, 'D', {}, "LONG~0IK.TXT");
    auto taken = cache.storedNameOf(storage, 'D', {}, "LONG~0IK.TXT");
    auto tailed = cache.storedNameOf(storage, 'D', {}, "LONG~0~2.TXT");
    ASSERT_TRUE(taken && taken.value && tailed && tailed.value);
    EXPECT_EQ(*taken.value, "LONG~0IK.TXT");
    EXPECT_EQ(*tailed.value, "longfilename.txt");
    fs::remove(d() / "LONG~0IK.TXT");
    cache.removed(storage, 'D', {}, "LONG~0IK.TXT");
    auto back = cache.storedNameOf(storage, 'D', {}, "LONG~0IK.TXT");
    ASSERT_TRUE(back && back.value);
    EXPECT_EQ(*back.value, "longfilename.txt");
}

TEST_F(DirectoryCacheTest, TheLayersOwnChangesAreSeenAtOnce) {
    ASSERT_TRUE(exists("ONE.TXT"));
    ASSERT_EQ(session().renameFile("ONE.TXT", "TWO.TXT"), DosError::none);
    EXPECT_FALSE(exists("ONE.TXT"));
    EXPECT_TRUE(exists("TWO.TXT"));
    ASSERT_EQ(session().deleteFile("TWO.TXT"), DosError::none);
    EXPECT_FALSE(exists("TWO.TXT"));
    ASSERT_EQ(session().makeDirectory("SUB"), DosError::none);
    EXPECT_TRUE(exists("SUB"));
    ASSERT_EQ(session().removeDirectory("SUB"), DosError::none);
    EXPECT_FALSE(exists("SUB"));
    {
        auto staged = session().stageFile("STAGED.TXT");
        ASSERT_TRUE(staged);
        EXPECT_FALSE(exists("STAGED.TXT"));  // nothing under the name until it is complete
        staged.value->commit({});
    }
    EXPECT_TRUE(exists("STAGED.TXT"));
    {
        auto created = session().open("MADE.TXT", OpenMode::write);
        ASSERT_TRUE(created);
    }
    EXPECT_TRUE(exists("MADE.TXT"));
}

TEST_F(DirectoryCacheTest, ANameAChildProcessCreatedIsSeenAfterReload) {
    ASSERT_FALSE(exists("CHILD.TXT"));
    // As a child would: behind this process's layer, with the time put back
    // so that only reload() can tell.
    struct stat before {};
    ASSERT_EQ(stat(d().c_str(), &before), 0);
    writeFile(d() / "child.txt");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, d().c_str(), times, 0), 0);
    EXPECT_FALSE(exists("CHILD.TXT"));  // the documented limit: the same directory time
    session().reload();
    EXPECT_TRUE(exists("CHILD.TXT"));
}

// After a child ran, what is kept of a directory that had not changed for a
// while serves again (its time moves with any change); a directory read while
// fresh is read again, and no step of a path walked is trusted.
TEST_F(DirectoryCacheTest, AChildsRunKeepsOnlyWhatSettledDirectoriesHeld) {
    detail::HostDirectoryStorage storage(d());
    fs::create_directories(d() / "sub");
    struct Case {
        const char* name;
        bool aged;
        std::size_t readsAfter;  // of the same name, once keepSettled() ran
    };
    for (const Case& c : {Case{"settled", true, 0}, Case{"fresh", false, 1}}) {
        SCOPED_TRACE(c.name);
        detail::DirectoryCache cache;
        if (c.aged) ageDirectory(d());
        auto found = cache.storedNameOf(storage, 'D', {}, "LONG~0IK.TXT");
        ASSERT_TRUE(found && found.value);
        cache.rememberStep('D', {}, "SUB", "sub");
        const std::size_t reads = cache.reads();
        cache.keepSettled();
        EXPECT_FALSE(cache.stepInto('D', {}, "SUB"));
        auto again = cache.storedNameOf(storage, 'D', {}, "LONG~0IK.TXT");
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value, found.value);
        EXPECT_EQ(cache.reads() - reads, c.readsAfter);
        // A name of four letters in a directory this small: its names read, not 16 looks.
        EXPECT_TRUE(cache.storedNameOf(storage, 'D', {}, "ONE.TXT"));
        EXPECT_EQ(cache.reads() - reads, c.readsAfter);
        // A child's new file moves the time of a settled directory past the one kept.
        writeFile(d() / (std::string(c.name) + "child.txt"));
        cache.keepSettled();
        auto child = cache.dosNameOf(storage, 'D', {}, std::string(c.name) + "child.txt");
        ASSERT_TRUE(child);
        EXPECT_TRUE(child.value);
    }
}

TEST_F(DirectoryCacheTest, AFileCreatedBehindTheLayersBackIsFoundOnceTheDirectoryTimeMoved) {
    ageDirectory(d());
    ASSERT_FALSE(exists("BEHIND.TXT"));
    writeFile(d() / "behind.txt");  // the directory's time is now, no longer the aged one
    EXPECT_TRUE(exists("BEHIND.TXT"));
    ageDirectory(d());
    ASSERT_TRUE(exists("BEHIND.TXT"));
    fs::remove(d() / "behind.txt");
    EXPECT_FALSE(exists("BEHIND.TXT"));
}

// A path walked again takes the steps it found before and looks at the
// directory it reaches alone; that one gone (with a directory on its way, or
// moved elsewhere behind the layer's back), the path breaks off where the
// host's does.
TEST_F(DirectoryCacheTest, APathWalkedAgainStillBreaksOffWhereADirectoryWent) {
    fs::create_directories(d() / "a" / "b");
    writeFile(d() / "a" / "b" / "x.txt");
    ASSERT_EQ(session().changeDirectory("D:\\A\\B"), DosError::none);
    ASSERT_TRUE(exists("X.TXT"));
    ASSERT_TRUE(exists("D:\\A\\B\\X.TXT"));
    ASSERT_TRUE(session().locateHostPath((d() / "a" / "b" / "x.txt").string()));
    fs::rename(d() / "a", d() / "c");
    EXPECT_TRUE(exists("D:\\C\\B\\X.TXT"));
    EXPECT_EQ(session().locateHostPath((d() / "a" / "b" / "x.txt").string()).error, DosError::pathNotFound);
    for (const char* path : {"X.TXT", "D:\\A\\B\\X.TXT", "D:\\A\\X.TXT", "D:\\A\\B\\..\\X.TXT"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(session().resolve(path).error, DosError::pathNotFound);
    }
    fs::create_directories(d() / "a");  // the way again, without its end
    EXPECT_EQ(session().resolve("D:\\A\\B\\X.TXT").error, DosError::pathNotFound);
    EXPECT_FALSE(exists("D:\\A\\X.TXT"));
    fs::create_directories(d() / "a" / "b");
    writeFile(d() / "a" / "b" / "x.txt");
    EXPECT_TRUE(exists("X.TXT"));
}

}  // namespace
}  // namespace dos

namespace dos {
namespace {

// A directory found once serves many names without walking its path again,
// under the same rules as the calls by path.
TEST_F(DirectoryCacheTest, ADirectoryHandleServesManyNames) {
    fs::create_directories(d() / "out");
    auto out = session().openDirectory("D:\\OUT");
    ASSERT_TRUE(out);
    EXPECT_EQ(out.value.dosPath(), "D:\\OUT");
    for (int i = 0; i < 20; ++i) {
        const std::string name = "M" + std::to_string(i) + ".TXT";
        auto staged = session().stageFile({out.value, name});
        ASSERT_TRUE(staged);
        ASSERT_EQ(staged.value->file().write(name), DosError::none);
        staged.value->commit({});
        auto there = session().resolve({out.value, name});
        ASSERT_TRUE(there);
        EXPECT_TRUE(there.value.exists);
        EXPECT_EQ(there.value.dosPath, "D:\\OUT\\" + name);
    }
    auto read = session().open({out.value, "m3.txt"}, OpenMode::read);  // DOS names fold
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value.size().value, 6u);
    EXPECT_TRUE(session().open({out.value, "NUL"}, OpenMode::write).value.isDevice());
    EXPECT_EQ(session().stageFile({out.value, "NUL"}).error, DosError::accessDenied);
    EXPECT_EQ(session().resolve({out.value, "SUB\\X"}).error, DosError::fileNotFound);  // one name, no path
    EXPECT_EQ(session().openDirectory("ONE.TXT").error, DosError::pathNotFound);
    EXPECT_EQ(session().openDirectory("Q:\\").error, DosError::invalidDrive);
    auto root = session().openDirectory("D:\\");
    ASSERT_TRUE(root);
    EXPECT_TRUE(session().resolve({root.value, "ONE.TXT"}).value.exists);

    // A directory that went answers pathNotFound, never a file elsewhere.
    fs::remove_all(d() / "out");
    EXPECT_EQ(session().stageFile({out.value, "LATE.TXT"}).error, DosError::pathNotFound);
    EXPECT_EQ(session().resolve({out.value, "M1.TXT"}).error, DosError::pathNotFound);
}

// A look at single entries answers for the directory's version; the
// layer's own change may leave that version as it was (within one tick of
// the file system's clock), and still the answer follows the change. (Names
// of one letter: in a directory this small, more letters read its names.)
TEST_F(DirectoryCacheTest, ALookedUpAbsenceFollowsTheLayersOwnChange) {
    detail::HostDirectoryStorage storage(d());
    for (const char* name : {"N1", "n2"}) {
        SCOPED_TRACE(name);
        detail::DirectoryCache cache;
        const std::string dosName = toUpperAscii(name);
        ageDirectory(d());
        auto before = cache.storedNameOf(storage, 'D', {}, dosName);
        ASSERT_TRUE(before);
        EXPECT_FALSE(before.value);
        writeFile(d() / name);
        ageDirectory(d());  // the same version as before the change
        cache.added(storage, 'D', {}, name);
        auto after = cache.storedNameOf(storage, 'D', {}, dosName);
        ASSERT_TRUE(after && after.value);
        EXPECT_EQ(*after.value, name);
        fs::remove(d() / name);
        ageDirectory(d());
        cache.removed(storage, 'D', {}, name);
        auto gone = cache.storedNameOf(storage, 'D', {}, dosName);
        ASSERT_TRUE(gone);
        EXPECT_FALSE(gone.value);
        EXPECT_EQ(cache.reads(), 0u);
    }
}

// A handle whose parent moved follows its own directory, also when another
// directory is made under the old path with an entry stored exactly under
// the DOS name looked for: the handle's directory answers, not the path.
TEST_F(DirectoryCacheTest, AHandleWhoseParentMovedFindsItsOwnEntries) {
    fs::create_directories(d() / "A" / "OUT");
    writeFile(d() / "A" / "OUT" / "readme.txt", "held");
    auto out = session().openDirectory("D:\\A\\OUT");
    ASSERT_TRUE(out);
    fs::rename(d() / "A", d() / "B");
    fs::create_directories(d() / "A" / "OUT");
    writeFile(d() / "A" / "OUT" / "README.TXT", "other");
    auto found = session().resolve({out.value, "README.TXT"});
    ASSERT_TRUE(found) << describe(found.error);
    EXPECT_TRUE(found.value.exists);
    EXPECT_EQ(found.value.dosPath, "D:\\A\\OUT\\README.TXT");
    fs::remove(d() / "B" / "OUT" / "readme.txt");
    EXPECT_FALSE(session().resolve({out.value, "README.TXT"}).value.exists);
}

}  // namespace
}  // namespace dos
