// The command-line conventions of the four programs, run for real: -h and
// --help, --version, a usage error in one line followed by "Try 'NAME
// --help'" with status 2, and messages under the name the program was
// started as.

#include <gtest/gtest.h>

#include <cctype>

#include "kavren_run.h"

namespace conversion_test {
namespace {

// Each row starts a real program and compares its whole standard error text, so an extra line, a
// missing newline or a wrong program name fails the row. The rows cover kavren and the
// interpreter, started directly, through a symbolic link, and from inside another interpreter's
// run.
TEST_F(KavrenRun, UsageErrorsSayWhatWasWrongInOneLineAndEndWithStatus2) {
    // The link leads to the same binary, so only the name it is started by differs; the messages
    // must then say convert-arcs, in the error and in the Try line alike.
    fs::create_symlink(testing_support::program("kavren"), temp_.path() / "convert-arcs");
    // An empty workingDirectory marks a row started directly. A set one marks the nested DOS run,
    // and the loop below treats that row differently in its environment and in its check of
    // standard output.
    const struct {
        const char* name;
        std::vector<std::string> argv;
        std::string error;
        fs::path workingDirectory;
    } cases[] = {
        {"unknown option", {testing_support::program("kavren").string(), "--bogus"},
         "kavren: unrecognized option '--bogus'\nTry 'kavren --help'\n", {}},
        {"unknown short option", {testing_support::program("kavren").string(), "-x", "A:"}, "kavren: invalid option -- 'x'\nTry 'kavren --help'\n", {}},
        {"no number of jobs", {testing_support::program("kavren").string(), "A:", "-j"}, "kavren: option requires an argument -- 'j'\nTry 'kavren --help'\n", {}},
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
         "kavren-command: invalid option -- 'x'\nTry 'kavren-command --help'\n", {}},
        // Started by a DOS run, the interpreter goes by its DOS name.
        {"the interpreter inside a DOS run", {testing_support::program("kavren-command").string(), "/C", "COMMAND --bogus"},
         "COMMAND.COM: unrecognized option '--bogus'\nTry 'COMMAND.COM --help'\n", driveC()},
    };
    // The checks are EXPECT, not ASSERT, so one failing row doesn't keep the later ones from
    // running; the trace tells which row failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ProcessOptions options;
        options.workingDirectory = c.workingDirectory;
        // The outer interpreter of the nested row must start without the DOS state variable in its
        // environment; the COMMAND it runs is the one that reports the error.
        if (!c.workingDirectory.empty()) options.unsetEnv = {"KAVREN_DOS_STATE"};
        const testing_support::ProcessResult result = testing_support::run(c.argv, options);
        EXPECT_EQ(result.err, c.error);
        // In the nested row the status comes from the outer interpreter, so this also checks that
        // the inner program's 2 is passed on.
        EXPECT_EQ(result.status, 2) << result.out;
        // Only the directly started rows must keep standard output empty; for the nested row it is
        // left unchecked.
        if (c.workingDirectory.empty()) {
            EXPECT_EQ(result.out, "");
        }
    }
}

// The four programs answer -h, --help (and a prefix of it), --version and
// an unknown or misused long option alike, started from a host shell.
TEST_F(KavrenRun, EveryProgramAnswersHelpVersionAndUsageErrorsAlike) {
    testing_support::ProcessOptions fromHostShell;
    fromHostShell.unsetEnv = {"KAVREN_DOS_STATE"};
    const auto run = [&](const std::string& path, const char* option) { return testing_support::run({path, option}, fromHostShell); };
    for (const char* program : {"kavren", "kavren-command", "kavren-pkunpak", "kavren-dwc"}) {
        const std::string path = testing_support::program(program).string();
        const std::string name = program;
        for (const char* option : {"-h", "--help", "--he"}) {
            SCOPED_TRACE(name + " " + option);
            const testing_support::ProcessResult result = run(path, option);
            EXPECT_EQ(result.status, 0);
            // The blank after the name matters: without it, "Usage: kavren-dwc" would also pass as
            // the usage of kavren.
            EXPECT_TRUE(result.out.starts_with("Usage: " + name + " ")) << result.out;
            // The line after the usage names the program's job (the man page's NAME).
            std::size_t summary = result.out.find('\n') + 1;
            while (result.out.compare(summary, 7, "  or:  ") == 0) summary = result.out.find('\n', summary) + 1;
            // The cast is needed because isupper is undefined for a negative char, which a
            // non-ASCII byte may be.
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(result.out[summary]))) << result.out;
            // Takes the character before the newline and the newline itself: with the summary's
            // newline at index 90, characters 89 and 90 must be a full stop and the line end.
            EXPECT_EQ(result.out.substr(result.out.find('\n', summary) - 1, 2), ".\n") << result.out;
            EXPECT_EQ(result.err, "");
        }
        for (const char* option : {"--version", "--vers"}) {
            SCOPED_TRACE(name + " " + option);
            const testing_support::ProcessResult result = run(path, option);
            EXPECT_EQ(result.status, 0);
            // The adjacent literals around KAVREN_VERSION are joined at compile time, so the macro
            // must be a string literal. All but kavren itself add the suite's name in brackets
            // after their own.
            EXPECT_EQ(result.out, name + (name == "kavren" ? "" : " (kavren)") + " " KAVREN_VERSION "\n");
        }
        // The texts leave out the program's name, which the check adds, so one table serves all
        // four programs.
        const struct {
            const char* option;
            std::string error;
        } errors[] = {
            {"--bogus", "unrecognized option '--bogus'"},
            {"--help=me", "option '--help' doesn't allow an argument"},
            {"--batch-job", "unrecognized option '--batch-job'"},
        };
        for (const auto& e : errors) {
            SCOPED_TRACE(name + " " + e.option);
            const testing_support::ProcessResult result = run(path, e.option);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            // For kavren-dwc and --bogus this expects "kavren-dwc: unrecognized option '--bogus'",
            // then "Try 'kavren-dwc --help'" on a line of its own.
            EXPECT_EQ(result.err, name + ": " + e.error + "\nTry '" + name + " --help'\n");
        }
    }
}

// kavren's --help fits one screen of 80 by 24; the manual tells the rest.
TEST_F(KavrenRun, KavrensHelpFitsOneScreen) {
    const testing_support::ProcessResult help = testing_support::run({testing_support::program("kavren").string(), "--help"});
    std::size_t lines = 0;
    // Counts newlines and measures each line without its own: "ab\ncd\n" gives two lines of length
    // 2. The limit of 79 leaves the last of the 80 columns free.
    for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
    EXPECT_LE(lines, 23u) << help.out;  // and the shell's prompt below it
    EXPECT_NE(help.out.find("man kavren"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace conversion_test
