// A signal in the middle of each archiver's writing step: the program ends
// by the signal, its hidden temporary file is gone, nothing half-written
// stands under a member's or the archive's name, and a move deletes no source.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "archive/dwc/dwc_test_data.h"
#include "archiver_run.h"
#include "support/held_start.h"

namespace archiver_test {
namespace {

constexpr std::size_t kBigSize = 6 << 20;

std::string bigContent() {
    const dwc_test::Bytes bytes = dwc_test::randomBytes(kBigSize, 7);
    return std::string(bytes.begin(), bytes.end());
}

struct Step {
    const char* name;
    Archiver archiver;
    std::vector<std::string> arguments;
    std::function<void(const fs::path&)> arrange;
};

const Step kSteps[] = {
    {"pkunpak extracting", Archiver::pkunpak, {"BIG"},
     [](const fs::path& d) { dos::test::writeFile(d / "BIG.ARC", archiveOf(Archiver::pkunpak, {{"BIG.BIN", bigContent()}})); }},
    {"dwc extracting a long name", Archiver::dwc, {"x", "BIG"},
     [](const fs::path& d) { dos::test::writeFile(d / "BIG.DWC", archiveOf(Archiver::dwc, {{"big.data.bin", bigContent()}})); }},
    {"dwc moving files in", Archiver::dwc, {"-M=", "NEW", "*.*"},
     [](const fs::path& d) {
         dos::test::writeFile(d / "A.BIN", bigContent());
         dos::test::writeFile(d / "B.BIN", bigContent());
     }},
};

class ArchiverSignal : public ArchiverRun {};

TEST_F(ArchiverSignal, InTheMiddleOfWritingLeavesNothingHalfDone) {
    for (const Step& step : kSteps) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(step.name) + ", " + sigabbrev_np(signal));
            clear();
            step.arrange(d());
            const std::map<std::string, std::string> before = entries();
            testing_support::HeldStart held;
            std::vector<std::string> argv{testing_support::program(step.archiver == Archiver::pkunpak ? "kavren-pkunpak" : "kavren-dwc").string()};
            argv.insert(argv.end(), step.arguments.begin(), step.arguments.end());
            testing_support::ProcessOptions options = testing_support::dosRunOptions(homeDirectory());
            options.workingDirectory = d();
            testing_support::PtyProcess program(held.held(argv), options);
            auto partlyWritten = [this] { return testing_support::biggestHiddenFile(d()) > 0; };
            const testing_support::HeldStart::Outcome outcome = held.signalWhen(signal, partlyWritten);
            if (outcome == testing_support::HeldStart::Outcome::cannotTrace) GTEST_SKIP() << "ptrace is not allowed here";
            ASSERT_EQ(outcome, testing_support::HeldStart::Outcome::signalled);
            EXPECT_EQ(program.wait(), 128 + signal) << program.output();
            EXPECT_TRUE(testing_support::hiddenFiles(d()).empty()) << "a temporary file was left";
            EXPECT_EQ(entries(), before) << "something half-written, or a source deleted";
        }
    }
}

// The directory being extracted into goes away (renamed elsewhere) in the
// middle of a member: the archiver fails with a line saying so, and no
// directory of the old name reappears with a member in it.
TEST_F(ArchiverSignal, ADirectoryThatVanishesMidExtractionFailsTheMember) {
    for (Archiver archiver : {Archiver::pkunpak, Archiver::dwc}) {
        SCOPED_TRACE(nameOf(archiver));
        clear();
        const fs::path out = d() / "OUT";
        const fs::path gone = d() / "GONE";
        fs::create_directory(out);
        dos::test::writeFile(d() / ("BIG" + extensionOf(archiver)), archiveOf(archiver, {{"BIG.BIN", bigContent()}, {"NEXT.TXT", "next"}}));
        testing_support::HeldStart held;
        std::vector<std::string> argv{testing_support::program(archiver == Archiver::pkunpak ? "kavren-pkunpak" : "kavren-dwc").string()};
        if (archiver == Archiver::dwc) argv.push_back("x");
        argv.push_back("../BIG" + extensionOf(archiver));
        testing_support::ProcessOptions options = testing_support::dosRunOptions(homeDirectory());
        options.workingDirectory = out;
        testing_support::PtyProcess program(held.held(argv), options);
        auto movedAway = [&] {
            if (testing_support::biggestHiddenFile(out) == 0) return false;
            fs::rename(out, gone);
            return true;
        };
        const testing_support::HeldStart::Outcome outcome = held.signalWhen(0, movedAway);
        if (outcome == testing_support::HeldStart::Outcome::cannotTrace) GTEST_SKIP() << "ptrace is not allowed here";
        ASSERT_EQ(outcome, testing_support::HeldStart::Outcome::signalled);
        EXPECT_EQ(program.wait(), 1) << program.output();
        EXPECT_FALSE(fs::exists(out)) << program.output();
        EXPECT_FALSE(fs::exists(gone / "BIG.BIN")) << program.output();
        // The line names the member by its DOS path, never by a host one.
        EXPECT_NE(program.output().find("\\OUT\\BIG.BIN"), std::string::npos) << program.output();
        EXPECT_EQ(program.output().find(d().string()), std::string::npos) << program.output();
    }
}

}  // namespace
}  // namespace archiver_test
