// The real programs, started from a host shell without KAVREN_PROGRAM_DIR,
// point the DOS home's program links at the programs beside themselves, so
// that a kavren installed elsewhere never runs another build's archivers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_support.h"
#include "support/process.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

// Each program is run against a home whose links all lead to another build, and must renew all
// three, not just the link to itself.
TEST(ProgramLinks, EachOfTheFourProgramsRenewsLinksToAnotherBuild) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } starters[] = {
        {"kavren", {}},  // ends at the prompt: no input
        {"kavren-command", {"/C", "VER"}},
        {"kavren-pkunpak", {"-v", "NOSUCH.ARC"}},
        {"kavren-dwc", {"l", "NOSUCH"}},
    };
    const struct {
        const char* link;
        const char* program;
    } links[] = {
        {"COMMAND.COM", "kavren-command"},
        {"DOS/PKUNPAK.EXE", "kavren-pkunpak"},
        {"DOS/DWC.EXE", "kavren-dwc"},
    };
    for (const auto& starter : starters) {
        SCOPED_TRACE(starter.program);
        // A fresh home for each starter, or the links renewed by the first program would let the
        // others pass.
        test::TemporaryDirectory temp;
        const fs::path home = temp.path() / "home";
        const fs::path otherBuild = temp.path() / "otherbuild";
        for (const auto& link : links) {
            // The old targets exist, so the links are not broken and must be replaced because of
            // where they point.
            test::writeFile(otherBuild / link.program, "#!/bin/sh\nexit 99\n");
            fs::create_directories((home / "drive_c" / link.link).parent_path());
            fs::create_symlink(otherBuild / link.program, home / "drive_c" / link.link);
        }
        fs::create_directories(home / "dosdevices");
        // The target is relative to dosdevices, so it leads to home/drive_c.
        fs::create_symlink("../drive_c", home / "dosdevices" / "c:");

        std::vector<std::string> argv{testing_support::program(starter.program).string()};
        argv.insert(argv.end(), starter.arguments.begin(), starter.arguments.end());
        testing_support::ProcessOptions options;
        options.workingDirectory = home / "drive_c";
        options.setEnv["KAVREN_HOME"] = home.string();
        // Values inherited from the environment of the test run could otherwise decide where the
        // links point.
        options.unsetEnv = {"KAVREN_PROGRAM_DIR", "KAVREN_DOS_STATE", "COMSPEC"};
        // The exit status is left unchecked, since only the links matter here.
        testing_support::run(argv, options);

        for (const auto& link : links) {
            SCOPED_TRACE(link.link);
            // read_symlink gives the stored target without following it, so the link must hold the
            // canonical path itself.
            EXPECT_EQ(fs::read_symlink(home / "drive_c" / link.link),
                      fs::canonical(testing_support::binDir()) / link.program);
        }
    }
}

}  // namespace
}  // namespace dos
