// The copy into the target, end to end through kavren with the real
// interpreter and archivers: it lands only in the directory that was listed,
// never makes a file where a vanished directory was, and Ctrl-C in the middle
// of it leaves the target's old archive as it was.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>

#include "conversion_run.h"
#include "support/held_start.h"

namespace conversion_test {
namespace {

using namespace std::chrono_literals;
using testing_support::readFile;
using testing_support::writeFile;

const Members kMembers{{"README.TXT", text(20000, 11)}, {"NOTES.DOC", text(3000, 12)}};
const std::string kOldArchive = "the user's good old FOO.DWC";

class ConversionCopy : public ConversionRun {
protected:
    // C:\COMMAND.COM becomes a host shell script that runs `commands` before
    // the copy's command line, and the real interpreter for every line.
    void beforeTheCopy(const std::string& commands) {
        const fs::path comspec = driveC() / "COMMAND.COM";
        fs::remove(comspec);
        writeFile(comspec, "#!/bin/sh\ncase \"$1\" in\n\"/C COPY \"*) " + commands + "\n;;\nesac\nexec '" +
                               testing_support::program("kavren-command").string() + "' \"$@\"\n");
        fs::permissions(comspec, fs::perms::owner_all, fs::perm_options::add);
    }
};

TEST_F(ConversionCopy, ABareDriveTargetGetsItsDwcInTheRootThatWasListed) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "FOO", kMembers);
    writeFile(diskette() / "SUB" / "FOO.DWC", "an unrelated file of that name");
    ASSERT_EQ(session().changeDirectory("A:\\SUB"), dos::DosError::none);

    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectConverted(diskette() / "FOO.DWC", kMembers);
    EXPECT_EQ(readFile(diskette() / "SUB" / "FOO.DWC"), "an unrelated file of that name");
    expectCleanEnd();
}

TEST_F(ConversionCopy, ATargetThatVanishesBeforeTheCopyGetsNoFileOfItsName) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path target = diskette() / "OLD" / "T4";
    makeArc(target, "FOO", kMembers);
    beforeTheCopy("/bin/rm -rf '" + target.string() + "'");

    testing_support::ProcessResult result = kavren("A:\\OLD\\T4\n");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(inOrder(dosLines(result.out), {"COPYING FOO.DWC to Original Subdirectory", "", "*** FOO NOT converted - COPYING failed",
                                               "*** 1 archive(s) NOT converted: FOO"}))
        << result.out;
    EXPECT_TRUE(fs::is_empty(diskette() / "OLD")) << "the copy made a file where the directory was";
    expectCleanEnd();
}

TEST_F(ConversionCopy, CtrlCInTheMiddleOfTheCopyLeavesTheOldArchive) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette(), "FOO", {{"NOISE.DAT", noise(4 << 20, 13)}}, "as");
    writeFile(diskette() / "FOO.DWC", kOldArchive);
    testing_support::HeldStart held;
    beforeTheCopy(held.holdCommands());

    session().reload();
    testing_support::PtyProcess kavren({testing_support::program("kavren").string()});
    kavren.type("A:\r");
    // Ctrl-C as the terminal sends it, to kavren's process group, once the
    // hidden copy in the target holds part of the archive.
    auto copyBegun = [this] { return testing_support::biggestHiddenFile(diskette()) > 0; };
    testing_support::HeldStart::Outcome outcome = held.signalWhen(SIGINT, copyBegun, -kavren.pid());
    if (outcome == testing_support::HeldStart::Outcome::cannotTrace) GTEST_SKIP() << "ptrace is not allowed here";
    ASSERT_EQ(outcome, testing_support::HeldStart::Outcome::signalled) << kavren.output();

    ASSERT_TRUE(kavren.waitFor("*** 1 archive(s) NOT converted: FOO", 60s)) << kavren.output();
    EXPECT_NE(kavren.output().find("*** FOO NOT converted - COPYING failed"), std::string::npos) << kavren.output();
    EXPECT_EQ(kavren.wait(), 130);
    EXPECT_EQ(readFile(diskette() / "FOO.DWC"), kOldArchive);
    EXPECT_TRUE(testing_support::hiddenFiles(diskette()).empty()) << "a temporary file was left in the target";
    expectCleanEnd();
}

}  // namespace
}  // namespace conversion_test
