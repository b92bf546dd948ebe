// The command-line conventions of kavren and kavren-command, run for real:
// -h and --help, a usage error in one line followed by "Try 'NAME --help'"
// with status 2, and messages under the name the program was started as.

#include <gtest/gtest.h>

#include "kavren_run.h"

namespace conversion_test {
namespace {

// Standard error is compared whole, so an extra line or a missing final newline fails a case just
// as a wrong word does.
TEST_F(KavrenRun, UsageErrorsSayWhatWasWrongInOneLineAndEndWithStatus2) {
    // The link must exist before its case runs. It starts the same program under a second name,
    // and both the message and the "Try" line must then say convert-arcs.
    fs::create_symlink(testing_support::program("kavren"), temp_.path() / "convert-arcs");
    const struct {
        const char* name;
        std::vector<std::string> argv;
        std::string error;
        // Empty for a program started directly. A directory here also marks the case as a DOS run,
        // which changes the child's environment and the check of its output below.
        fs::path workingDirectory;
    } cases[] = {
        {"unknown option", {testing_support::program("kavren").string(), "--bogus"},
         "kavren: unrecognized option '--bogus'\nTry 'kavren --help'\n", {}},
        {"unknown short option", {testing_support::program("kavren").string(), "-x", "A:"}, "kavren: invalid option -- 'x'\nTry 'kavren --help'\n", {}},
        {"no number of jobs", {testing_support::program("kavren").string(), "A:", "-j"}, "kavren: option '-j' needs a value\nTry 'kavren --help'\n", {}},
        {"no jobs at all", {testing_support::program("kavren").string(), "-j", "0", "A:"},
         "kavren: invalid number of jobs '0' (1 to 64)\nTry 'kavren --help'\n", {}},
        {"a batch option without DIR", {testing_support::program("kavren").string(), "--recursive"},
         "kavren: the batch options need at least one DIR\nTry 'kavren --help'\n", {}},
        {"a bad drive", {testing_support::program("kavren").string(), "--drive", "A=/tmp"},
         "kavren: invalid drive 'A=/tmp' (give X:=DIR)\nTry 'kavren --help'\n", {}},
        {"kavren under another name", {(temp_.path() / "convert-arcs").string(), "--bogus"},
         "convert-arcs: unrecognized option '--bogus'\nTry 'convert-arcs --help'\n", {}},
        {"the interpreter", {testing_support::program("kavren-command").string(), "--bogus"},
         "kavren-command: unrecognized option '--bogus'\nTry 'kavren-command --help'\n", {}},
        {"the interpreter, an option before /C", {testing_support::program("kavren-command").string(), "-x", "/C", "DIR"},
         "kavren-command: unrecognized option '-x'\nTry 'kavren-command --help'\n", {}},
        // Started by a DOS run, the interpreter goes by its DOS name.
        {"the interpreter inside a DOS run", {testing_support::program("kavren-command").string(), "/C", "COMMAND --bogus"},
         "COMMAND.COM: unrecognized option '--bogus'\nTry 'COMMAND.COM --help'\n", driveC()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ProcessOptions options;
        options.workingDirectory = c.workingDirectory;
        // The child must not inherit a DOS state this process may carry in its environment; it
        // starts from the working directory alone.
        if (!c.workingDirectory.empty()) options.unsetEnv = {"KAVREN_DOS_STATE"};
        const testing_support::ProcessResult result = testing_support::run(c.argv, options);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the trace
        // above names the one that failed.
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.status, 2) << result.out;
        // A program started directly must keep standard output empty. For the DOS run that output
        // is not checked, only shown when the status is wrong.
        if (c.workingDirectory.empty()) {
            EXPECT_EQ(result.out, "");
        }
    }
}

// Help that was asked for is a success: it goes to standard output with status 0 and leaves
// standard error empty, the reverse of a usage error.
TEST_F(KavrenRun, DashHAndDashDashHelpShowTheUsage) {
    for (const char* program : {"kavren", "kavren-command"}) {
        for (const char* option : {"-h", "--help"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            const testing_support::ProcessResult result = testing_support::run({testing_support::program(program).string(), option});
            EXPECT_EQ(result.status, 0);
            // The blank after the name matters: "Usage: kavren-command ..." does not start with
            // "Usage: kavren ", so one program's help cannot pass for the other's.
            EXPECT_TRUE(result.out.starts_with(std::string("Usage: ") + program + " ")) << result.out;
            EXPECT_EQ(result.err, "");
        }
    }
}

}  // namespace
}  // namespace conversion_test
