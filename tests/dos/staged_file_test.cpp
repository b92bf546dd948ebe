// A staged file on real directories: nothing under the target's name until
// commit, only a hidden temporary file that DOS never lists, nothing left
// behind on any other way out, signals included.

#include "dos/staged_file.h"
#include "dos/detail/host_names.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <system_error>

#include "dos/directory_listing.h"
#include "dos/session.h"
#include "dos_test_support.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

void writeAll(int fd, const std::string& bytes) { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

class StagedFileTest : public testing::Test {
protected:
    // Every host name in the directory, hidden ones too.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory())) names.insert(entry.path().filename().string());
        return names;
    }
    const fs::path& directory() const { return temp_.path(); }
    fs::path target() const { return directory() / "OUT.TXT"; }

    static std::time_t modified(const fs::path& path) {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mtime;
    }

private:
    testing_support::TempDir temp_;
};

TEST_F(StagedFileTest, WhileBeingWrittenOnlyAHiddenFileExistsThatDosDoesNotList) {
    dos::StagedFile staged(target());
    writeAll(staged.fd(), "half");
    ASSERT_EQ(entries().size(), 1u);
    const std::string temporary = *entries().begin();
    EXPECT_EQ(temporary.front(), '.') << temporary;
    EXPECT_FALSE(fs::exists(target()));
    auto listed = dos::detail::listHostDirectory(directory());
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed.value.empty()) << listed.value.front().dosName;
}

// Both ways of putting the file in place: as the unpacker does, and flushed to disk as the archiver does.
class StagedFileCommit : public StagedFileTest, public testing::WithParamInterface<bool> {};

TEST_P(StagedFileCommit, PutsTheFileInPlaceWithItsTime) {
    {
        dos::StagedFile staged(target());
        writeAll(staged.fd(), "complete");
        staged.commit({.modified = 631152000, .durable = GetParam(), .mayReplace = true});
    }
    EXPECT_EQ(entries(), std::set<std::string>{"OUT.TXT"});
    EXPECT_EQ(testing_support::readFile(target()), "complete");
    EXPECT_EQ(modified(target()), 631152000);
}

INSTANTIATE_TEST_SUITE_P(Durability, StagedFileCommit, testing::Bool(),
                         [](const auto& durable) { return std::string(durable.param ? "durable" : "not_durable"); });

TEST_F(StagedFileTest, WithoutATimeTheFileKeepsTheTimeOfWriting) {
    std::time_t before = std::time(nullptr);
    dos::StagedFile staged(target());
    staged.commit({.modified = std::nullopt, .durable = false, .mayReplace = true});
    EXPECT_GE(modified(target()), before);
}

TEST_F(StagedFileTest, LeavesNothingWhenNotCommitted) {
    try {
        dos::StagedFile staged(target());
        writeAll(staged.fd(), "damaged member");
        throw std::runtime_error("CRC error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(StagedFileTest, ReplacesAnExistingFileOnlyWhenAllowed) {
    for (bool mayReplace : {false, true}) {
        SCOPED_TRACE(mayReplace ? "may replace" : "may not replace");
        testing_support::writeFile(target(), "already here");
        {
            dos::StagedFile staged(target());
            writeAll(staged.fd(), "new");
            if (mayReplace) {
                staged.commit({.modified = std::nullopt, .durable = true, .mayReplace = true});
            } else {
                try {
                    staged.commit({.modified = std::nullopt, .durable = true, .mayReplace = false});
                    ADD_FAILURE() << "commit replaced the file";
                } catch (const std::system_error& error) {
                    EXPECT_EQ(error.code().value(), EEXIST);
                }
            }
        }
        EXPECT_EQ(testing_support::readFile(target()), mayReplace ? "new" : "already here");
        EXPECT_EQ(entries(), std::set<std::string>{"OUT.TXT"}) << "no temporary file left";
    }
}

// DOS lets no new file into a directory without owner write permission, for root too.
TEST_F(StagedFileTest, RefusesADirectoryThatTakesNoNewFiles) {
    fs::create_directory(directory() / "RO");
    chmod((directory() / "RO").c_str(), 0555);
    try {
        dos::StagedFile staged(directory() / "RO" / "OUT.TXT");
        ADD_FAILURE() << "made a file in a read-only directory";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EACCES);
    }
    chmod((directory() / "RO").c_str(), 0755);
    EXPECT_TRUE(fs::is_empty(directory() / "RO"));
    EXPECT_THROW(dos::StagedFile(directory() / "MISSING" / "OUT.TXT"), std::system_error);
}

// A program ended by a signal while writing: with the handlers in place its
// temporary files go; without them they stay (the handlers are the program's choice).
struct SignalCase {
    friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << sigabbrev_np(c.signal) << (c.handlers ? "" : " without handlers"); }
    int signal;
    bool handlers;
};

class StagedFileSignal : public StagedFileTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(StagedFileSignal, RemovesTheTemporaryFilesOnlyWithTheHandlers) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        if (GetParam().handlers) dos::StagedFile::removeOnTerminatingSignals();
        dos::StagedFile first(target());
        dos::StagedFile second(directory() / "OTHER.TXT");
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not make its files";
    close(ready[0]);
    EXPECT_EQ(entries().size(), 2u);
    kill(child, GetParam().signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << "the signal still ends the program";
    EXPECT_EQ(entries().size(), GetParam().handlers ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Signals, StagedFileSignal,
                         testing::Values(SignalCase{SIGINT, true}, SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true},
                                         SignalCase{SIGTERM, false}),
                         [](const auto& signalCase) { return std::string(sigabbrev_np(signalCase.param.signal)) + (signalCase.param.handlers ? "" : "_without_handlers"); });


// Staging by DOS name through the Session: the DOS rules of creating a file,
// the old file untouched until the commit, a link replaced, not written through.
namespace session_staging {

using dos::DosError;

class SessionStagingTest : public dos::test::DosFixture {
protected:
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
        auto staged = session().stageFile(path);
        ASSERT_TRUE(staged) << dos::describe(staged.error);
        writeAll(staged.value->fd(), bytes);
        staged.value->commit({.modified = std::nullopt, .durable = true, .mayReplace = true});
    }

private:
    std::unique_ptr<dos::Session> session_;
};

TEST_F(SessionStagingTest, TheOldFileStaysAsItWasUntilTheCommit) {
    auto staged = session().stageFile("D:\\OLD.DWC");
    ASSERT_TRUE(staged) << dos::describe(staged.error);
    writeAll(staged.value->fd(), "new archive, half written");
    EXPECT_EQ(dos::test::readFile(d() / "OLD.DWC"), "old archive");
    auto listed = session().find("D:\\*.DWC", false);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed.value.size(), 1u) << "DOS sees the old file only";
    EXPECT_EQ(listed.value.front().size, std::string("old archive").size());
    staged.value->commit({.modified = std::nullopt, .durable = true, .mayReplace = true});
    EXPECT_EQ(dos::test::readFile(d() / "OLD.DWC"), "new archive, half written");
}

TEST_F(SessionStagingTest, NamesAreThoseOfDos) {
    replace("d:new.txt", "new");
    EXPECT_EQ(dos::test::readFile(d() / "NEW.TXT"), "new") << "a new file gets its DOS name";
    replace("D:\\LOWER.TXT", "replaced");
    EXPECT_EQ(dos::test::readFile(d() / "lower.txt"), "replaced") << "an existing file keeps its host name";
    EXPECT_FALSE(fs::exists(d() / "LOWER.TXT"));
}

TEST_F(SessionStagingTest, ALinkOfTheNameIsReplacedNotWrittenThrough) {
    replace("D:\\LINK.TXT", "copy");
    EXPECT_EQ(dos::test::readFile(root() / "outside.txt"), "outside");
    EXPECT_FALSE(fs::is_symlink(d() / "LINK.TXT"));
    EXPECT_EQ(dos::test::readFile(d() / "LINK.TXT"), "copy");
}

TEST_F(SessionStagingTest, RefusesWhatDosWouldNotCreate) {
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
        EXPECT_FALSE(staged.value);
    }
    EXPECT_EQ(dos::test::readFile(d() / "LOCKED.TXT"), "keep");
    for (const char* directory : {"", "SHUT", "SUB"}) {
        for (const auto& entry : fs::directory_iterator(d() / directory))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left: " << entry.path();
    }
}

TEST_F(SessionStagingTest, SameFileUnderTwoNames) {
    fs::create_hard_link(d() / "OLD.DWC", d() / "SUB" / "TWIN.DWC");
    EXPECT_TRUE(session().isSameFile("D:\\OLD.DWC", "d:\\sub\\..\\old.dwc"));
    EXPECT_TRUE(session().isSameFile("D:\\OLD.DWC", "D:\\SUB\\TWIN.DWC"));
    EXPECT_FALSE(session().isSameFile("D:\\OLD.DWC", "D:\\LOWER.TXT"));
    EXPECT_FALSE(session().isSameFile("D:\\OLD.DWC", "D:\\MISSING.DWC"));
    EXPECT_FALSE(session().isSameFile("NUL", "NUL")) << "a device is no file";
}

}  // namespace session_staging

}  // namespace
