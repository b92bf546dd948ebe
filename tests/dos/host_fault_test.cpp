// The host faults of host_fault_cases.h met through the layer's own calls;
// tests/shell/host_fault_run_test.cpp meets them through the interpreter. And
// a full disk, met in a child process with a file-size limit.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "dos/session.h"
#include "dos/staged_file.h"
#include "dos_test_support.h"
#include "host_fault_cases.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

class HostFaultTest : public test::OneDriveFixture {
protected:
    DosError meet(fault_test::Operation operation, const std::string& path) {
        using fault_test::Operation;
        switch (operation) {
        case Operation::read: return session().open(path, OpenMode::read).error;
        case Operation::stage: return session().stageFile(path).error;
        case Operation::remove: return session().deleteFile(path);
        case Operation::rename: return session().renameFile(path, "X.TXT");
        case Operation::makeDirectory: return session().makeDirectory(path);
        case Operation::writeExisting: {
            auto file = session().open(path, OpenMode::write);
            return file ? file.value.write("new") : file.error;
        }
        }
        return DosError::invalidFunction;
    }
};

TEST_F(HostFaultTest, TheLayerAnswersEachFaultWithItsDosError) {
    int row = 0;
    for (const fault_test::HostFault& fault : fault_test::kHostFaults) {
        SCOPED_TRACE(fault.name);
        const std::string directory = "T" + std::to_string(++row);
        fault_test::makeFaultTree(d() / directory);
        ASSERT_EQ(session().changeDirectory("D:\\" + directory), DosError::none);
        EXPECT_EQ(meet(fault.operation, fault.path), fault.error);
        EXPECT_EQ(test::readFile(d() / directory / "LOCKED.TXT"), "keep");
        EXPECT_EQ(test::readFile(d() / directory / "shut" / "IN.TXT"), "in");
        EXPECT_FALSE(fs::exists(d() / directory / "FILE.TXT") && fs::exists(d() / directory / "file.txt") &&
                     !fs::equivalent(d() / directory / "FILE.TXT", d() / directory / "file.txt"))
            << "a second file beside the one under another case";
    }
}

// A write past the file-size limit (a full disk as a process meets it): the
// layer answers writeFault with diskFull set, and leaves what fitted.
TEST_F(HostFaultTest, AFullDiskIsAWriteFaultWithNoRoom) {
    constexpr rlim_t kLimit = 4096;
    Session& dos = session();  // begun here, so that the child only joins it
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto file = dos.open("BIG.TXT", OpenMode::write);
        if (!file) _exit(10);
        const std::vector<std::uint8_t> bytes(3000, 'x');
        if (file.value.write(bytes) != DosError::none) _exit(11);  // fits
        if (file.value.diskFull()) _exit(12);
        if (file.value.write(bytes) != DosError::writeFault) _exit(13);  // does not
        if (!file.value.diskFull()) _exit(14);
        int failedStep = 0;
        {
            auto staged = dos.stageFile("STAGED.TXT");
            if (!staged) _exit(15);
            if (staged.value->file().write(std::vector<std::uint8_t>(8192, 'y')) != DosError::writeFault) failedStep = 16;
            if (!staged.value->file().diskFull()) failedStep = 17;
        }  // never committed: its temporary goes
        _exit(failedStep);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
    EXPECT_EQ(fs::file_size(d() / "BIG.TXT"), kLimit);
    EXPECT_FALSE(fs::exists(d() / "STAGED.TXT"));  // a staged file that failed never lands
    EXPECT_EQ(session().countTemporaryFiles("D:\\").value, 0u);
}

}  // namespace
}  // namespace dos
