// COPY never damages its destination: each destination file is written under
// a hidden name in the destination directory and renamed over the old file
// only when complete. Faults are injected into the real interpreter: a
// file-size limit, a full disk, a directory that takes no new files, a link
// of the destination's name, and signals in the middle of the copy.

#include <signal.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <random>

#include "shell/case_name.h"
#include "shell/shell_run.h"
#include "support/held_start.h"
#include "support/small_disk.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

constexpr std::size_t kSourceSize = 1 << 20;  // sixteen of COPY's buffers
const std::string kOldBytes = "the old FOO.DWC, which must survive every failed copy\r\n";

std::string noise(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// C:\WORK\FOO.DWC is the source; D:\OUT\FOO.DWC the old destination.
class CopySafetyTest : public ShellRun {
protected:
    void SetUp() override {
        ShellRun::SetUp();
        source_ = noise(kSourceSize);
        writeFileAt(work() / "FOO.DWC", source_, utc(2001, 2, 3, 4, 5, 6));
        writeFile(work() / "A.TXT", "alpha\r\n");
        fs::create_directories(out());
        goTo("C:\\WORK");
    }
    fs::path work() const { return driveC() / "WORK"; }
    fs::path out() const { return driveD() / "OUT"; }
    const std::string& source() const { return source_; }

    void writeOldDestination() { writeFileAt(out() / "FOO.DWC", kOldBytes, utc(1990, 1, 2, 3, 4, 6)); }

    // The old destination as it was, and all DOS sees in its directory.
    void expectOldDestinationKept() {
        EXPECT_EQ(readFile(out() / "FOO.DWC"), kOldBytes);
        EXPECT_EQ(modifiedTime(out() / "FOO.DWC"), utc(1990, 1, 2, 3, 4, 6));
        dos::Result<std::vector<dos::DirectoryEntry>> listed = session().find("D:\\OUT\\*.*", false);
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed.value.size(), 1u);
        EXPECT_EQ(listed.value.front().dosName, "FOO.DWC");
    }

private:
    std::string source_;
};

// A fault that makes the copy fail before it is complete.
struct CopyFault {
    enum class Disk { plain, fileSizeLimit, readOnlyDirectory, small };
    const char* name;
    const char* line;
    Disk disk;
    const char* out;
    const char* err;
};

void PrintTo(const CopyFault& c, std::ostream* out) { *out << c.name; }

class CopyFaultTest : public CopySafetyTest, public ::testing::WithParamInterface<CopyFault> {};

TEST_P(CopyFaultTest, LeavesTheOldDestinationAndNoTemporaryFile) {
    const CopyFault& fault = GetParam();
    testing_support::ProcessOptions options;
    std::unique_ptr<testing_support::SmallDisk> disk;
    if (fault.disk == CopyFault::Disk::small) {
        disk = std::make_unique<testing_support::SmallDisk>(out(), 256 * 1024);
        if (!disk->mounted()) GTEST_SKIP() << "only root can mount the small disk";
    }
    writeOldDestination();
    if (fault.disk == CopyFault::Disk::fileSizeLimit) options.fileSizeLimit = 300 * 1024;
    if (fault.disk == CopyFault::Disk::readOnlyDirectory) fs::permissions(out(), fs::perms::owner_write, fs::perm_options::remove);

    ProcessResult result = command(fault.line, options);
    fs::permissions(out(), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, fault.out);
    EXPECT_EQ(result.err, fault.err);
    expectOldDestinationKept();
    EXPECT_TRUE(testing_support::hiddenFiles(out()).empty()) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyFaultTest,
    ::testing::Values(
        CopyFault{"file_size_limit", "COPY FOO.DWC D:\\OUT", CopyFault::Disk::fileSizeLimit, "        0 File(s) copied\r\n",
                  "Insufficient disk space\r\n"},
        CopyFault{"file_size_limit_wildcard", "COPY *.DWC D:\\OUT\\", CopyFault::Disk::fileSizeLimit,
                  "FOO.DWC\r\n        0 File(s) copied\r\n", "Insufficient disk space\r\n"},
        CopyFault{"full_disk", "COPY FOO.DWC D:\\OUT\\FOO.DWC", CopyFault::Disk::small, "        0 File(s) copied\r\n",
                  "Insufficient disk space\r\n"},
        CopyFault{"read_only_directory", "COPY FOO.DWC D:\\OUT", CopyFault::Disk::readOnlyDirectory,
                  "        0 File(s) copied\r\n", "File creation error\r\n"},
        // Joining writes its target staged too, also when the target is the
        // first source ("COPY A+B" appends B to A).
        CopyFault{"join_onto_the_destination", "COPY FOO.DWC+A.TXT D:\\OUT\\FOO.DWC", CopyFault::Disk::fileSizeLimit,
                  "FOO.DWC\r\n        0 File(s) copied\r\n", "Insufficient disk space\r\n"},
        CopyFault{"append_to_the_destination", "COPY D:\\OUT\\FOO.DWC+FOO.DWC", CopyFault::Disk::fileSizeLimit,
                  "D:\\OUT\\FOO.DWC\r\nFOO.DWC\r\n        0 File(s) copied\r\n", "Insufficient disk space\r\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CopySafetyTest, ALinkOfTheDestinationNameIsReplacedNotWrittenThrough) {
    writeFile(scratch() / "OUTSIDE.BIN", kOldBytes);
    fs::create_symlink(scratch() / "OUTSIDE.BIN", out() / "FOO.DWC");
    ProcessResult result = command("COPY FOO.DWC D:\\OUT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "        1 File(s) copied\r\n");
    EXPECT_EQ(readFile(scratch() / "OUTSIDE.BIN"), kOldBytes);
    EXPECT_FALSE(fs::is_symlink(out() / "FOO.DWC"));
    EXPECT_EQ(readFile(out() / "FOO.DWC"), source());
    EXPECT_EQ(modifiedTime(out() / "FOO.DWC"), utc(2001, 2, 3, 4, 5, 6));
}

TEST_F(CopySafetyTest, AppendingStillPutsTheOldContentFirst) {
    writeOldDestination();
    ProcessResult result = command("COPY D:\\OUT\\FOO.DWC+A.TXT");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "D:\\OUT\\FOO.DWC\r\nA.TXT\r\n        1 File(s) copied\r\n");
    EXPECT_EQ(readFile(out() / "FOO.DWC"), kOldBytes + "alpha\r\n");
    EXPECT_TRUE(testing_support::hiddenFiles(out()).empty());
}

// A signal while the hidden temporary file holds part of the copy.
class CopySignalTest : public CopySafetyTest, public ::testing::WithParamInterface<int> {};

TEST_P(CopySignalTest, InTheMiddleOfTheCopyLeavesTheOldDestination) {
    const int signal = GetParam();
    writeOldDestination();
    testing_support::HeldStart held;
    testing_support::PtyProcess copy(
        held.held({testing_support::program("kavren-command").string(), "/C COPY FOO.DWC D:\\OUT"}));
    auto partlyWritten = [this] {
        std::uintmax_t bytes = testing_support::biggestHiddenFile(out());
        return bytes > 0 && bytes < kSourceSize;
    };
    testing_support::HeldStart::Outcome outcome = held.signalWhen(signal, partlyWritten);
    if (outcome == testing_support::HeldStart::Outcome::cannotTrace) GTEST_SKIP() << "ptrace is not allowed here";
    ASSERT_EQ(outcome, testing_support::HeldStart::Outcome::signalled);
    EXPECT_EQ(copy.wait(), 128 + signal) << copy.output();
    session().reload();
    expectOldDestinationKept();
    // A SIGKILL cannot be caught: its temporary file stays, hidden from DOS,
    // until the next program that writes into that directory removes it.
    if (signal == SIGKILL) {
        ASSERT_EQ(testing_support::hiddenFiles(out()).size(), 1u);
        ProcessResult next = command("COPY A.TXT D:\\OUT");
        EXPECT_EQ(next.status, 0) << next.err;
    }
    EXPECT_TRUE(testing_support::hiddenFiles(out()).empty()) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Signals, CopySignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const auto& testCase) { return std::string(sigabbrev_np(testCase.param)); });

}  // namespace
}  // namespace shell::test
