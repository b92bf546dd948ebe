// One conversion run per DOS home: the home's lock, what the kernel does with
// it when its holder ends or starts a program, and the removal of the state
// records that killed runs of the home left behind.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

#include "dos/home_lock.h"
#include "dos/run_note.h"
#include "dos/session.h"
#include "dos_test_support.h"

extern char** environ;

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// A child process that begins a DOS run and ends at once with _exit, as a
// killed run ends: the session is never destroyed, so its record stays.
// `work` may change the environment first. Returns the pid, gone by then,
// and the record's path.
template <class Setup>
std::pair<pid_t, fs::path> beginRunAndVanish(const fs::path& note, Setup setup) {
    const pid_t child = fork();
    if (child == 0) {
        setup();
        new Session;  // never destroyed
        writeFile(note, std::getenv("KAVREN_DOS_STATE"));
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return {child, test::readFile(note)};
}

// A child that holds the lock of `home` until the test writes to it.
class LockHolder {
public:
    explicit LockHolder(const fs::path& home) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe failed");
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release_[1]);
            auto lock = HomeLock::tryTake(home);
            char answer = lock ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            if (read(release_[0], &answer, 1) < 0) _exit(2);
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        if (read(ready[0], &answer_, 1) != 1) answer_ = '?';
        close(ready[0]);
    }
    ~LockHolder() {
        close(release_[1]);
        waitpid(child_, nullptr, 0);
    }
    bool tookTheLock() const { return answer_ == 'y'; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    char answer_ = '?';
};

class HomeLockTest : public test::DosFixture {
protected:
    HomeLockTest() : tmpdir_("TMPDIR", (root() / "tmp").string()) {
        fs::create_directories(home());
        fs::create_directories(root() / "tmp");
    }
    fs::path home() const { return homeDirectory(); }
    fs::path records() const { return root() / "tmp"; }
    std::set<std::string> recordNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(records())) names.insert(entry.path().filename().string());
        return names;
    }

private:
    test::ScopedVariable tmpdir_;
};

TEST_F(HomeLockTest, OneHolderAtATimeAndFreeAgainWhenItEnds) {
    {
        LockHolder other(home());
        ASSERT_TRUE(other.tookTheLock());
        EXPECT_FALSE(HomeLock::tryTake(home())) << "a second run took the lock";
    }
    auto lock = HomeLock::tryTake(home());
    ASSERT_TRUE(lock) << "the kernel did not release the lock of a process that ended";
    LockHolder after(home());
    EXPECT_FALSE(after.tookTheLock());
}

TEST_F(HomeLockTest, ReleasedWhenTheObjectGoesAndNeverPassedToAProgram) {
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    pid_t program = 0;
    {
        auto lock = HomeLock::tryTake(home());
        ASSERT_TRUE(lock);
        // A program started while the lock is held: it must not keep it.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        char cat[] = "/bin/cat";
        char* argv[] = {cat, nullptr};
        ASSERT_EQ(posix_spawn(&program, cat, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    EXPECT_TRUE(HomeLock::tryTake(home())) << "the started program holds the lock";
    close(input[0]);
    close(input[1]);
    waitpid(program, nullptr, 0);
}

TEST_F(HomeLockTest, AHomeThatCannotHoldTheLockFileIsAnError) {
    EXPECT_THROW(HomeLock::tryTake(root() / "no" / "such" / "home"), std::runtime_error);
}

// Records in $TMPDIR: those of killed runs of this home, or of a home that
// is gone, go, with their temporaries and their notes (dos/run_note.h);
// everything else stays.
TEST_F(HomeLockTest, RemovesOnlyTheRecordsOfKilledRunsOfItsHome) {
    fs::create_directories(root() / "other");
    fs::create_directories(root() / "gone");
    const auto [goneKilled, gonePath] =
        beginRunAndVanish(root() / "note3", [&] { setenv("KAVREN_HOME", (root() / "gone").c_str(), 1); });
    ASSERT_TRUE(fs::exists(gonePath));
    fs::remove_all(root() / "gone");
    // A run of this home and one of another home, each killed before it could
    // remove its record.
    const auto [killed, killedPath] = beginRunAndVanish(root() / "note1", [] {});
    const auto [otherKilled, otherPath] =
        beginRunAndVanish(root() / "note2", [&] { setenv("KAVREN_HOME", (root() / "other").c_str(), 1); });
    const std::string killedRecord = killedPath.filename();
    const std::string otherHomeRecord = otherPath.filename();
    ASSERT_TRUE(fs::exists(records() / killedRecord));
    ASSERT_TRUE(fs::exists(records() / otherHomeRecord));
    // The live run of this test, which joins nothing and began its own.
    Session live;
    const std::string liveRecord = fs::path(std::getenv("KAVREN_DOS_STATE")).filename();
    // Temporaries a writer left: of the killed record, of the live one, and of
    // a record of a killed process that is already gone.
    writeFile(records() / (killedRecord + ".AAAAAA"));
    writeFile(records() / (liveRecord + ".BBBBBB"));
    // A note of each: the killed run's goes with its record.
    writeFile(records() / (killedRecord + ".note-test-3"));
    ASSERT_EQ(RunNote(live, "test-1").write("what a test read"), DosError::none);
    writeFile(records() / ("kavren-dos-" + std::to_string(killed) + "-GONEGO.CCCCCC"));
    // Names of no record.
    writeFile(records() / "kavren-dos-XXXXXX");
    writeFile(records() / "unrelated.txt");
    writeFile(records() / ("kavren-dos-" + std::to_string(otherKilled) + "-DAMAGE"), "not a record");

    auto lock = HomeLock::tryTake(home());
    ASSERT_TRUE(lock);
    lock->removeRecordsOfKilledRuns();

    EXPECT_EQ(recordNames(), (std::set<std::string>{otherHomeRecord, liveRecord, liveRecord + ".BBBBBB", liveRecord + ".note-test-1",
                                                    "kavren-dos-XXXXXX", "unrelated.txt", "kavren-dos-" + std::to_string(otherKilled) + "-DAMAGE"}));
    EXPECT_EQ(live.setCurrentDrive('Z'), DosError::none) << "the live run's record still works";
}

// A note one program of a run leaves for another: written whole, read by
// every program of the run, gone once removed; a key that is no key names
// no file.
TEST_F(HomeLockTest, ANoteOfARunIsReadByItsProgramsUntilItIsRemoved) {
    Session run;
    Session joined;  // another program of the same run
    ASSERT_FALSE(joined.beganRun());
    EXPECT_EQ(RunNote(run, "test-7").read(), std::nullopt);
    ASSERT_EQ(RunNote(joined, "test-7").write(std::string("bytes\0of any kind", 17)), DosError::none);
    EXPECT_EQ(RunNote(run, "test-7").read(), std::string("bytes\0of any kind", 17));
    EXPECT_EQ(RunNote(run, "test-8").read(), std::nullopt) << "another key";
    RunNote(run, "test-7").remove();
    EXPECT_EQ(RunNote(joined, "test-7").read(), std::nullopt);
    for (const char* key : {"", "../x", "a.b", "a/b"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(RunNote::isKey(key));
        EXPECT_EQ(RunNote(run, key).write("x"), DosError::invalidFunction);
    }
    const std::string liveRecord = fs::path(std::getenv("KAVREN_DOS_STATE")).filename();
    EXPECT_EQ(recordNames(), std::set<std::string>{liveRecord}) << "no file left beside the run's record";
}

TEST_F(HomeLockTest, TemporaryFilesOfTheProgramsAreCountedThoughDosNeverListsThem) {
    writeFile(root() / "d" / ".kavren+temp-staged-12-1.tmp");
    writeFile(root() / "d" / ".kavren+temp-scratch-12-0");
    writeFile(root() / "d" / ".profile");
    writeFile(root() / "d" / ".kavren-st");  // a member's name, not a temporary
    writeFile(root() / "d" / "FILE.TXT");
    fs::create_directories(root() / "e");
    Session session({{'D', root() / "d"}, {'E', root() / "e"}});
    auto counted = session.countTemporaryFiles("D:\\");
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted.value, 2u);
    EXPECT_EQ(session.find("D:\\*.*", true).value.size(), 1u) << "DOS sees only FILE.TXT";
    auto none = session.countTemporaryFiles("E:\\");
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value, 0u);
    EXPECT_EQ(session.countTemporaryFiles("D:\\MISSING").error, DosError::pathNotFound);
    EXPECT_EQ(session.countTemporaryFiles("D:\\FILE.TXT").error, DosError::pathNotFound);
}

}  // namespace
}  // namespace dos
