// The host faults of tests/dos/host_fault_cases.h met through kavren-command:
// for each row, the interpreter's message for the DOS error that the layer's
// own call gives (tests/dos/host_fault_test.cpp). And a full disk.

#include <gtest/gtest.h>

#include "dos/host_fault_cases.h"
#include "shell/shell_run.h"

namespace shell::test {
namespace {

class HostFaultRunTest : public ShellRun {};

TEST_F(HostFaultRunTest, TheInterpreterShowsEachFaultAsTheLayerAnswersIt) {
    int row = 0;
    for (const fault_test::HostFault& fault : fault_test::kHostFaults) {
        SCOPED_TRACE(fault.name);
        const std::string directory = "T" + std::to_string(++row);
        fault_test::makeFaultTree(driveD() / directory);
        goTo("D:\\" + directory);
        const ProcessResult result = command(fault.command);
        const bool fails = fault.error != dos::DosError::none;
        EXPECT_EQ(result.status, fails ? 1 : 0) << result.err;
        if (fails) {
            EXPECT_NE(result.err.find(std::string(fault.message) + "\r\n"), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_FALSE(fs::exists(driveD() / directory / "FILE.TXT")) << "a second file beside the one under another case";
    }
}

TEST_F(HostFaultRunTest, AFullDiskIsInsufficientDiskSpace) {
    writeFileAt(driveD() / "BIG.TXT", std::string(10000, 'x'), utc(2001, 2, 3, 4, 5));
    goTo("D:\\");
    testing_support::ProcessOptions options;
    options.fileSizeLimit = 4096;
    const ProcessResult result = command("COPY BIG.TXT OUT.TXT", options);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Insufficient disk space\r\n"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(driveD() / "OUT.TXT"));
}

}  // namespace
}  // namespace shell::test
