// A staged file on real directories: nothing under the target's name until
// commit, only a hidden temporary file that DOS never lists, nothing left
// behind on any other way out, signals included.

#include "dos/staged_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <system_error>

#include "dos/directory_listing.h"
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
    auto listed = dos::listHostDirectory(directory());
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

}  // namespace
