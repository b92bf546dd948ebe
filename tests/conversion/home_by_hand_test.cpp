// A DOS home that a user began by hand before the first run, as the README's
// line "ln -s DIR $KAVREN_HOME/dosdevices/a:" after a mkdir -p of that folder
// begins one: the next run makes what is missing (drives C: and Z:, drive_c/
// and its programs) and converts, typed and as a batch; a drive link that
// leads nowhere is named with its path.

#include <gtest/gtest.h>

#include "conversion_run.h"

namespace conversion_test {
namespace {

class HomeBegunByHand : public ConversionRun {
protected:
    fs::path handHome() const { return temp_.path() / "by-hand"; }

    testing_support::ProcessResult kavrenInHandHome(const std::vector<std::string>& arguments, const std::string& typed) {
        std::vector<std::string> argv{testing_support::program("kavren").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testing_support::ProcessOptions options;
        options.unsetEnv = {"KAVREN_DOS_STATE", "COMSPEC"};
        options.setEnv = {{"KAVREN_HOME", handHome().string()}, {"PATH", "/usr/bin:/bin"}};
        options.workingDirectory = temp_.path();
        options.input = typed;
        return testing_support::run(argv, options);
    }
};

TEST_F(HomeBegunByHand, TheNextRunCompletesItAndConverts) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path floppy = temp_.path() / "floppy";
    const Members members{{"README.TXT", text(2000, 3)}};
    makeArc(floppy, "DISK", members);
    fs::create_directories(handHome() / "dosdevices");
    fs::create_symlink(floppy, handHome() / "dosdevices" / "a:");

    const testing_support::ProcessResult typed = kavrenInHandHome({}, "A:\n");
    EXPECT_EQ(typed.status, 0) << typed.out << typed.err;
    EXPECT_NE(typed.out.find("Processing complete for `A:' Subdirectory or Diskette!"), std::string::npos) << typed.out;
    expectConverted(floppy / "DISK.DWC", members);
    EXPECT_EQ(fs::read_symlink(handHome() / "dosdevices" / "c:"), fs::path("../drive_c"));
    EXPECT_EQ(fs::read_symlink(handHome() / "dosdevices" / "z:"), fs::path("/"));
    EXPECT_EQ(fs::read_symlink(handHome() / "dosdevices" / "a:"), floppy);
    EXPECT_EQ(fs::read_symlink(handHome() / "drive_c" / "COMMAND.COM"), testing_support::program("kavren-command"));

    // The batch form in the same home, by host path and by the user's drive.
    fs::remove(floppy / "DISK.DWC");
    const testing_support::ProcessResult batch = kavrenInHandHome({floppy.string(), "A:"}, "");
    EXPECT_EQ(batch.status, 0) << batch.out << batch.err;
    expectConverted(floppy / "DISK.DWC", members);
}

TEST_F(HomeBegunByHand, ADriveLinkThatLeadsNowhereIsNamedWithItsPath) {
    fs::create_directories(handHome() / "dosdevices");
    const fs::path mistyped = temp_.path() / "flopy";
    fs::create_symlink(mistyped, handHome() / "dosdevices" / "a:");
    const std::string named = "kavren: drive A: is missing: " + (handHome() / "dosdevices" / "a:").string() + " points to " +
                              mistyped.string() + ", which is not there\n";

    const testing_support::ProcessResult typed = kavrenInHandHome({}, "A:\n");
    EXPECT_NE(typed.err.find(named), std::string::npos) << typed.err;
    // Given to a batch, the drive is none: a usage error.
    const testing_support::ProcessResult batch = kavrenInHandHome({"A:"}, "");
    EXPECT_EQ(batch.status, 2) << batch.out << batch.err;
    EXPECT_NE(batch.err.find(named), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("kavren: A:: no such drive\n"), std::string::npos) << batch.err;
    // The drives that do lead somewhere were made and work.
    const testing_support::ProcessResult host = kavrenInHandHome({temp_.path().string()}, "");
    EXPECT_EQ(host.status, 0) << host.out << host.err;
}

}  // namespace
}  // namespace conversion_test
