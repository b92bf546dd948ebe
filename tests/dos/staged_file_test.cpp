// A staged file on real directories: nothing under the target's name until
// commit, only a hidden temporary file that DOS never lists, nothing left
// behind on any other way out, signals included.

#include "dos/staged_file.h"
#include "dos/detail/temporary_name.h"
#include "support/host_names.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <system_error>

#include "dos/directory_listing.h"
#include "dos/session.h"
#include "dos_test_support.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Follows staged files from Session::stageFile through writing to commit or abandonment, looking
// at the host directory at each stage. Bytes go through file() into a hidden temporary; commit
// puts it under the target's name, and destruction without a commit removes it. The tests vary
// what happens in between: the name is taken, the directory moves, an exception is thrown or a
// signal ends a forked child. The last group stages by DOS name and checks which targets are
// refused and which host name the result gets.
void writeAll(dos::File& file, const std::string& bytes) { ASSERT_EQ(file.write(bytes), dos::DosError::none); }

// Staged files of D:\OUT.TXT, D: over the test's folder d.
class StagedFileTest : public dos::test::OneDriveFixture {
protected:
    // Every host name in the directory, hidden ones too.
    std::set<std::string> entries() const { return namesIn(d()); }
    // Goes through the host's own iterator, which includes names starting with a dot, so a
    // leftover temporary shows up. Subdirectories count as one name and are not entered.
    static std::set<std::string> namesIn(const fs::path& directory) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
        return names;
    }
    fs::path target() const { return d() / "OUT.TXT"; }
    // Uses EXPECT because ASSERT can only return from a void function. After a failed staging the
    // pointer may be null, and the reported error says why.
    std::unique_ptr<dos::StagedFile> stage(std::string_view path = "D:\\OUT.TXT") {
        auto staged = session().stageFile(path);
        EXPECT_TRUE(staged) << dos::describe(staged.error);
        return std::move(staged.value);
    }

    // Whole seconds, as st_mtime gives them. The zeroed struct makes a missing file read as 0
    // rather than as a random time.
    static std::time_t modified(const fs::path& path) {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mtime;
    }
};

TEST_F(StagedFileTest, WhileBeingWrittenOnlyAHiddenFileExistsThatDosDoesNotList) {
    auto staged = stage();
    writeAll(staged->file(), "half");
    ASSERT_EQ(entries().size(), 1u);
    const std::string temporary = *entries().begin();
    EXPECT_EQ(temporary.front(), '.') << temporary;
    EXPECT_FALSE(fs::exists(target()));
    auto listed = testing_support::listHostDirectory(d());
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed.value.empty()) << listed.value.front().dosName;
}

// Both ways of putting the file in place: as the unpacker does, and flushed to disk as the archiver does.
class StagedFileCommit : public StagedFileTest, public testing::WithParamInterface<bool> {};

TEST_P(StagedFileCommit, PutsTheFileInPlaceWithItsTime) {
    {
        // The staged file is destroyed before the checks, which also proves that its destructor
        // leaves a committed file in place.
        auto staged = stage();
        writeAll(staged->file(), "complete");
        // A fixed time long past, so it cannot be confused with the time of writing if commit
        // failed to apply it.
        staged->commit({.modified = 631152000, .durable = GetParam(), .mayReplace = true});
    }
    EXPECT_EQ(entries(), std::set<std::string>{"OUT.TXT"});
    EXPECT_EQ(testing_support::readFile(target()), "complete");
    EXPECT_EQ(modified(target()), 631152000);
}

INSTANTIATE_TEST_SUITE_P(Durability, StagedFileCommit, testing::Bool(),
                         [](const auto& durable) { return std::string(durable.param ? "durable" : "not_durable"); });

TEST_F(StagedFileTest, WithoutATimeTheFileKeepsTheTimeOfWriting) {
    std::time_t before = std::time(nullptr);
    stage()->commit({.modified = std::nullopt, .durable = false, .mayReplace = true});
    // Equality is allowed because the file is often written within the same second that was noted
    // before staging.
    EXPECT_GE(modified(target()), before);
}

TEST_F(StagedFileTest, LeavesNothingWhenNotCommitted) {
    try {
        auto staged = stage();
        writeAll(staged->file(), "damaged member");
        // Unwinding destroys the staged file without a commit, the way out an archiver takes on a
        // damaged member; its destructor has to remove the temporary.
        throw std::runtime_error("CRC error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(StagedFileTest, ReplacesAnExistingFileOnlyWhenAllowed) {
    for (bool mayReplace : {false, true}) {
        SCOPED_TRACE(mayReplace ? "may replace" : "may not replace");
        {
            // Staging succeeds while the name is still free in both passes, so whether the file
            // may be replaced is decided at the commit.
            auto staged = stage();
            // The name is taken while the file is written (by another program, say).
            testing_support::writeFile(target(), "already here");
            writeAll(staged->file(), "new");
            if (mayReplace) {
                staged->commit({.modified = std::nullopt, .durable = true, .mayReplace = true});
            } else {
                try {
                    staged->commit({.modified = std::nullopt, .durable = true, .mayReplace = false});
                    ADD_FAILURE() << "commit replaced the file";
                } catch (const std::system_error& error) {
                    // The code is checked because a commit that failed for some other reason would
                    // leave the old file in place too.
                    EXPECT_EQ(error.code().value(), EEXIST);
                }
            }
        }
        EXPECT_EQ(testing_support::readFile(target()), mayReplace ? "new" : "already here");
        EXPECT_EQ(entries(), std::set<std::string>{"OUT.TXT"}) << "no temporary file left";
        // Clears the name so that the second pass also stages into an empty directory.
        fs::remove(target());
    }
}

// Staged through a directory found once (as the archivers write their
// members): the directory's path is not walked again, yet a directory that
// moves away meanwhile gets nothing, and keeps no temporary either.
TEST_F(StagedFileTest, ThroughADirectoryHandleNothingFollowsADirectoryThatMovedAway) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& out)> meanwhile;
        bool commits;          // the member lands in OUT
    };
    const Case cases[] = {
        {"the directory stays", [](const fs::path&) {}, true},
        {"a file appears beside it", [](const fs::path& out) { testing_support::writeFile(out / "OTHER.TXT", "x"); }, true},
        {"the directory is renamed", [this](const fs::path& out) { fs::rename(out, d() / "GONE"); }, false},
        {"the directory is renamed and another made under its name",
         [this](const fs::path& out) {
             fs::rename(out, d() / "GONE");
             fs::create_directory(out);
         },
         false},
    };
    session();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = d() / "OUT";
        fs::remove_all(out);
        fs::remove_all(d() / "GONE");
        fs::create_directory(out);
        auto directory = session().openDirectory("D:\\OUT");
        ASSERT_TRUE(directory);
        {
            auto staged = session().stageFile({directory.value, "MEMBER.TXT"});
            ASSERT_TRUE(staged) << dos::describe(staged.error);
            writeAll(staged.value->file(), "member");
            c.meanwhile(out);
            if (c.commits) {
                staged.value->commit({});
            } else {
                try {
                    staged.value->commit({});
                    ADD_FAILURE() << "committed into a directory that moved away";
                } catch (const std::system_error& error) {
                    EXPECT_EQ(error.code().value(), ENOENT);
                    // The programs print DOS paths, never host ones.
                    EXPECT_NE(std::string(error.what()).find("D:\\OUT\\MEMBER.TXT"), std::string::npos) << error.what();
                    EXPECT_EQ(std::string(error.what()).find(root().string()), std::string::npos) << error.what();
                }
            }
        }
        EXPECT_EQ(fs::exists(out / "MEMBER.TXT"), c.commits);
        if (fs::exists(d() / "GONE")) {
            EXPECT_TRUE(namesIn(d() / "GONE").empty()) << "the temporary stayed where it went";
        }
        EXPECT_EQ(testing_support::hiddenFiles(out).size(), 0u);
        // The handle answers as its directory does.
        EXPECT_EQ(session().resolve({directory.value, "X.TXT"}).error, c.commits ? dos::DosError::none : dos::DosError::pathNotFound);
    }
}

// A host directory above the handle's may move: the handle follows it, as a
// process's working directory does.
TEST_F(StagedFileTest, ThroughADirectoryHandleAMovedParentIsFollowed) {
    fs::create_directories(d() / "A" / "OUT");
    auto directory = session().openDirectory("D:\\A\\OUT");
    ASSERT_TRUE(directory);
    fs::rename(d() / "A", d() / "B");
    auto staged = session().stageFile({directory.value, "MEMBER.TXT"});
    ASSERT_TRUE(staged) << dos::describe(staged.error);
    writeAll(staged.value->file(), "member");
    staged.value->commit({});
    EXPECT_EQ(testing_support::readFile(d() / "B" / "OUT" / "MEMBER.TXT"), "member");
}

// A program ended by a signal while writing: with the handlers in place its
// temporary files go, also from a directory that moved meanwhile; without
// them they stay (the handlers are the program's choice).
struct SignalCase {
    // GoogleTest calls this to show the parameter in its messages; without it the struct would be
    // printed as raw bytes.
    friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << sigabbrev_np(c.signal) << (c.handlers ? "" : " without handlers"); }
    int signal;
    bool handlers;
};

class StagedFileSignal : public StagedFileTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(StagedFileSignal, RemovesTheTemporaryFilesOnlyWithTheHandlers) {
    fs::create_directories(d() / "SUB");
    session();  // the run is begun before the fork; the child stages in it
    // Through this pipe the child reports that both temporaries exist. Killing it earlier would
    // test nothing, and a fixed delay would be a race.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // Installed in the child after the fork, so the test process keeps its own signal
        // handling.
        if (GetParam().handlers) dos::StagedFile::removeOnTerminatingSignals();
        auto first = session().stageFile("D:\\OUT.TXT");
        auto second = session().stageFile("D:\\SUB\\OTHER.TXT");
        // _exit leaves the copied process without running destructors or going on with the test
        // runner's work, which belongs to the parent.
        if (!first || !second) _exit(3);
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        // The child never leaves this loop by itself, so no destructor can tidy up: if the
        // temporaries go, the signal handler removed them.
        for (;;) pause();
    }
    // Closed before the read, so that a child that gave up early makes the read return 0 instead
    // of leaving the parent waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not make its files";
    close(ready[0]);
    EXPECT_EQ(entries().size(), 2u);  // OUT.TXT's temporary and SUB
    // Moves the second temporary away from the path it was made under; a handler that removed it
    // by its old path would miss it.
    fs::rename(d() / "SUB", d() / "MOVED");
    EXPECT_EQ(namesIn(d() / "MOVED").size(), 1u);
    kill(child, GetParam().signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The handler may not swallow the signal or turn it into an ordinary exit: whoever started the
    // program must see that the signal ended it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << "the signal still ends the program";
    // With handlers only the folder MOVED is left, so 1; without them OUT.TXT's temporary stays
    // beside it, so 2. The folder itself holds 0 or 1 in the same way.
    EXPECT_EQ(entries().size(), GetParam().handlers ? 1u : 2u);
    EXPECT_EQ(namesIn(d() / "MOVED").size(), GetParam().handlers ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Signals, StagedFileSignal,
                         testing::Values(SignalCase{SIGINT, true}, SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true},
                                         SignalCase{SIGTERM, false}),
                         [](const auto& signalCase) { return std::string(sigabbrev_np(signalCase.param.signal)) + (signalCase.param.handlers ? "" : "_without_handlers"); });


// A temporary that a writer killed by SIGKILL left is removed by the next
// program that writes into its directory, and only one whose writer is gone:
// a live writer's stays, and so does one of another host and whatever is no
// temporary of the programs. A process id that a later process took over
// is told by the start time the name carries; an earlier boot by its boot id.
TEST_F(StagedFileTest, TheNextFileStagedInADirectoryRemovesOnlyTheTemporariesOfGoneWriters) {
    fs::create_directories(d() / "SUB");
    session();  // the run is begun before the forks; the children stage in it
    const auto child = [&](const char* path, bool die) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            auto staged = session().stageFile(path);
            if (!staged || staged.value->file().write("half") != dos::DosError::none) _exit(3);
            char byte = 'r';
            if (write(ready[1], &byte, 1) != 1) _exit(3);
            if (die) raise(SIGKILL);
            for (;;) pause();
        }
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child could not make its file";
        close(ready[0]);
        return pid;
    };
    const pid_t dead = child("D:\\DEAD.TXT", true);
    int status = 0;
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    const std::set<std::string> deadOnes = entries();  // its temporary and SUB
    const pid_t live = child("D:\\LIVE.TXT", false);
    std::set<std::string> liveOnes;
    for (const std::string& name : entries())
        if (!deadOnes.count(name)) liveOnes.insert(name);
    ASSERT_EQ(liveOnes.size(), 1u);

    // Names of this process's own form with one field changed:
    // staged-HOST-BOOT-PID-START-N.tmp.
    const std::string own = dos::detail::temporaryFileName("staged", ".tmp");
    std::vector<std::string> fields;
    std::string rest = own.substr(dos::kTemporaryFilePrefix.size());
    for (std::size_t dash; (dash = rest.find('-')) != std::string::npos; rest.erase(0, dash + 1)) fields.push_back(rest.substr(0, dash));
    fields.push_back(rest);
    ASSERT_EQ(fields.size(), 6u) << own;
    const auto named = [&](std::size_t field, const std::string& value) {
        std::vector<std::string> changed = fields;
        changed[field] = value;
        std::string name(dos::kTemporaryFilePrefix);
        for (std::size_t i = 0; i < changed.size(); ++i) name += (i ? "-" : "") + changed[i];
        return name;
    };
    const std::string reusedPid = named(4, std::to_string(std::stoull(fields[4]) + 1));
    const std::string earlierBoot = named(2, fields[2] == "12345678" ? "87654321" : "12345678");
    const std::string otherHost = named(1, fields[1] == "12345678" ? "87654321" : "12345678");
    for (const std::string& name : {reusedPid, earlierBoot, otherHost, std::string(".kavren-st")}) dos::test::writeFile(d() / name, "left");
    dos::test::writeFile(d() / "SUB" / earlierBoot, "in a directory nobody writes into");

    auto staged = stage();
    std::set<std::string> expected = liveOnes;
    expected.insert({"SUB", otherHost, ".kavren-st"});
    const std::set<std::string> left = entries();
    kill(live, SIGKILL);
    waitpid(live, &status, 0);
    ASSERT_EQ(left.size(), expected.size() + 1) << "and the new temporary";
    for (const std::string& name : expected) EXPECT_TRUE(left.count(name)) << name;
    EXPECT_TRUE(fs::exists(d() / "SUB" / earlierBoot));
}

// Staging by DOS name through the Session: the DOS rules of creating a file,
// the old file untouched until the commit, a link replaced, not written through.
namespace session_staging {

using dos::DosError;

class SessionStagingTest : public dos::test::DosFixture {
protected:
    // Lays out one entry for each rule under test. SHUT is made read-only after IN.TXT is written
    // into it, and the session is built last, over the finished tree.
    SessionStagingTest() {
        dos::test::writeFile(d() / "OLD.DWC", "old archive");
        dos::test::writeFile(d() / "lower.txt", "lower");
        dos::test::writeFile(d() / "LOCKED.TXT", "keep");
        dos::test::makeReadOnly(d() / "LOCKED.TXT");
        dos::test::writeFile(d() / "SHUT" / "IN.TXT", "in");
        dos::test::makeReadOnly(d() / "SHUT");
        fs::create_directories(d() / "SUB");
        mkfifo((d() / "PIPE").c_str(), 0600);
        dos::test::writeFile(root() / "outside.txt", "outside");
        fs::create_symlink(root() / "outside.txt", d() / "LINK.TXT");
        session_ = std::make_unique<dos::Session>(std::vector<dos::DriveMapping>{{'D', d()}});
    }
    fs::path d() const { return root() / "d"; }
    dos::Session& session() { return *session_; }

    // Stages `path`, writes `bytes` and commits.
    void replace(std::string_view path, const std::string& bytes) {
        // A failed ASSERT returns from this helper alone; the calling test goes on, and its own
        // checks then fail as well.
        auto staged = session().stageFile(path);
        ASSERT_TRUE(staged) << dos::describe(staged.error);
        writeAll(staged.value->file(), bytes);
        staged.value->commit({.modified = std::nullopt, .durable = true, .mayReplace = true});
    }

private:
    std::unique_ptr<dos::Session> session_;
};

TEST_F(SessionStagingTest, TheOldFileStaysAsItWasUntilTheCommit) {
    auto staged = session().stageFile("D:\\OLD.DWC");
    ASSERT_TRUE(staged) << dos::describe(staged.error);
    writeAll(staged.value->file(), "new archive, half written");
    EXPECT_EQ(dos::test::readFile(d() / "OLD.DWC"), "old archive");
    auto listed = session().find("D:\\*.DWC", false);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed.value.size(), 1u) << "DOS sees the old file only";
    // The size tells the files apart: 11 bytes for the old archive, against the 25 already written
    // to the temporary.
    EXPECT_EQ(listed.value.front().size, std::string("old archive").size());
    staged.value->commit({.modified = std::nullopt, .durable = true, .mayReplace = true});
    EXPECT_EQ(dos::test::readFile(d() / "OLD.DWC"), "new archive, half written");
}

TEST_F(SessionStagingTest, NamesAreThoseOfDos) {
    // With no backslash after the colon the name is relative to D:'s current directory, the root
    // here, and a file that did not exist is created in upper case.
    replace("d:new.txt", "new");
    EXPECT_EQ(dos::test::readFile(d() / "NEW.TXT"), "new") << "a new file gets its DOS name";
    // DOS names ignore case, so LOWER.TXT finds lower.txt. The commit has to reuse that host name,
    // or two files would share one DOS name.
    replace("D:\\LOWER.TXT", "replaced");
    EXPECT_EQ(dos::test::readFile(d() / "lower.txt"), "replaced") << "an existing file keeps its host name";
    EXPECT_FALSE(fs::exists(d() / "LOWER.TXT"));
}

TEST_F(SessionStagingTest, ALinkOfTheNameIsReplacedNotWrittenThrough) {
    replace("D:\\LINK.TXT", "copy");
    // Writing through the link would have changed this file, which lies outside the drive.
    EXPECT_EQ(dos::test::readFile(root() / "outside.txt"), "outside");
    EXPECT_FALSE(fs::is_symlink(d() / "LINK.TXT"));
    EXPECT_EQ(dos::test::readFile(d() / "LINK.TXT"), "copy");
}

TEST_F(SessionStagingTest, RefusesWhatDosWouldNotCreate) {
    // The refusals come from stageFile itself, before a byte is written. In SHUT the file does not
    // exist yet, so there it is the directory's permission that counts, not a file's.
    const struct {
        const char* path;
        DosError error;
    } cases[] = {
        {"D:\\LOCKED.TXT", DosError::accessDenied},   // read-only file
        {"D:\\SHUT\\NEW.TXT", DosError::accessDenied},  // directory that takes no new files
        {"D:\\SUB", DosError::accessDenied},          // a directory
        {"D:\\PIPE", DosError::accessDenied},         // no ordinary file
        {"NUL", DosError::accessDenied},              // devices are opened, not staged
        {"D:\\NOSUCH\\NEW.TXT", DosError::pathNotFound},
        {"Q:\\NEW.TXT", DosError::invalidDrive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto staged = session().stageFile(c.path);
        EXPECT_EQ(staged.error, c.error);
        // A refusal must not hand out a staged file along with the error.
        EXPECT_FALSE(staged.value);
    }
    EXPECT_EQ(dos::test::readFile(d() / "LOCKED.TXT"), "keep");
    for (const char* directory : {"", "SHUT", "SUB"}) {
        for (const auto& entry : fs::directory_iterator(d() / directory))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left: " << entry.path();
    }
}

TEST_F(SessionStagingTest, SameFileUnderTwoNames) {
    // A hard link gives one file two directory entries, so comparing resolved paths would call
    // them different; the files themselves have to be compared.
    fs::create_hard_link(d() / "OLD.DWC", d() / "SUB" / "TWIN.DWC");
    // Other case and a detour through SUB lead back to the same path, so this pair must match as
    // well.
    EXPECT_TRUE(session().isSameFile("D:\\OLD.DWC", "d:\\sub\\..\\old.dwc"));
    EXPECT_TRUE(session().isSameFile("D:\\OLD.DWC", "D:\\SUB\\TWIN.DWC"));
    EXPECT_FALSE(session().isSameFile("D:\\OLD.DWC", "D:\\LOWER.TXT"));
    // A name without a file behind it equals nothing, and the question is answered with false
    // rather than an error.
    EXPECT_FALSE(session().isSameFile("D:\\OLD.DWC", "D:\\MISSING.DWC"));
    EXPECT_FALSE(session().isSameFile("NUL", "NUL")) << "a device is no file";
}

}  // namespace session_staging

}  // namespace
