// Archives written by kavren-dwc, read by an independent program: lsar lists
// them and unar extracts them byte for byte. The installed unar/lsar may not
// know DWC at all; then the test says so and skips.

#include <gtest/gtest.h>

#include <unistd.h>

#include "dwc_tool_support.h"

namespace dwc_tool_test {
namespace {

// The program's host path, or "" when it is not installed.
std::string installed(const char* program) {
    for (const char* directory : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        std::string candidate = std::string(directory) + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

class DwcPeerReader : public testing::Test, public DwcWorkspace {};

TEST_F(DwcPeerReader, ListsAndExtractsWhatKavrenDwcWrote) {
    std::string lsar = installed("lsar"), unar = installed("unar");
    if (lsar.empty() || unar.empty()) GTEST_SKIP() << "lsar/unar not installed";
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of a text member\r\n";
    write("TEXT.TXT", text);
    write("SMALL.BIN", std::string("\x01\x02\x03", 3));
    ASSERT_EQ(dwc({"a", "PEER", "*.*"}).status, 0);

    testing_support::ProcessOptions here;
    here.workingDirectory = work();
    ProcessResult listed = testing_support::run({lsar, "PEER.DWC"}, here);
    if (listed.out.find("Couldn't recognize the archive format") != std::string::npos ||
        listed.err.find("Couldn't recognize the archive format") != std::string::npos)
        GTEST_SKIP() << "this lsar does not read DWC archives: " << listed.out << listed.err;
    ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
    EXPECT_NE(listed.out.find("TEXT.TXT"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("SMALL.BIN"), std::string::npos) << listed.out;

    ProcessResult extracted = testing_support::run({unar, "-q", "-o", "OUT", "PEER.DWC"}, here);
    ASSERT_EQ(extracted.status, 0) << extracted.out << extracted.err;
    fs::path out = path("OUT");
    if (fs::exists(out / "PEER")) out /= "PEER";
    EXPECT_EQ(testing_support::readFile(out / "TEXT.TXT"), text);
    EXPECT_EQ(testing_support::readFile(out / "SMALL.BIN"), std::string("\x01\x02\x03", 3));
}

}  // namespace
}  // namespace dwc_tool_test
