// The command-line conventions both archivers share, as a table run in
// process and as the real programs: usage errors (status 2 and one line,
// then "Try 'NAME --help'"), -h and --help, --version, an archive that is
// missing or no archive (status 2), and the name the messages carry: the
// program as invoked from a host shell, its DOS name inside a DOS run.

#include <gtest/gtest.h>

#include "archiver_run.h"

namespace archiver_test {
namespace {

struct Convention {
    const char* name;
    Archiver archiver;
    std::vector<std::string> arguments;
    int status;
    const char* out;     // a part of the normal output ("" when there must be none)
    const char* error;   // the error output after "NAME: " ("" when there must be none); "\n" ends it
    bool tryHelp;        // the error line is followed by "Try 'NAME --help'"
};

const Convention kConventions[] = {
    {"pkunpak: no archive", Archiver::pkunpak, {}, 2, "", "no archive named\n", true},
    {"pkunpak: unknown option", Archiver::pkunpak, {"-q", "FOO"}, 2, "", "invalid option -- 'q'\n", true},
    {"pkunpak: an unknown long option", Archiver::pkunpak, {"--test", "FOO"}, 2, "", "unrecognized option '--test'\n", true},
    {"pkunpak: two actions", Archiver::pkunpak, {"-t", "-v", "FOO"}, 2, "", "option -v conflicts with an earlier one\n", true},
    {"pkunpak: -h", Archiver::pkunpak, {"-h"}, 0, "Usage: kavren-pkunpak ", "", false},
    {"pkunpak: --help", Archiver::pkunpak, {"--help"}, 0, "Usage: kavren-pkunpak ", "", false},
    {"pkunpak: --version", Archiver::pkunpak, {"--version"}, 0, "kavren-pkunpak (kavren) ", "", false},
    {"pkunpak: a missing archive", Archiver::pkunpak, {"NOTHERE"}, 2, "", "NOTHERE.ARC: archive not found\n", false},
    {"pkunpak: no ARC file", Archiver::pkunpak, {"JUNK"}, 2, "", "JUNK.ARC: not an ARC archive", false},
    {"pkunpak: no ARC file to list", Archiver::pkunpak, {"-v", "JUNK"}, 2, "", "JUNK.ARC: not an ARC archive", false},
    {"dwc: no command", Archiver::dwc, {}, 2, "", "no command given\n", true},
    {"dwc: unknown command", Archiver::dwc, {"q", "FOO"}, 2, "", "unknown command: q\n", true},
    {"dwc: no archive", Archiver::dwc, {"t"}, 2, "", "no archive named\n", true},
    {"dwc: -h", Archiver::dwc, {"-h"}, 0, "Usage: kavren-dwc ", "", false},
    {"dwc: an unknown switch", Archiver::dwc, {"-q", "FOO"}, 2, "", "invalid option -- 'q'\n", true},
    {"dwc: two commands", Archiver::dwc, {"-T", "-x", "FOO"}, 2, "", "more than one command: -x\n", true},
    {"dwc: --help", Archiver::dwc, {"--help"}, 0, "Usage: kavren-dwc ", "", false},
    {"dwc: --version", Archiver::dwc, {"--version"}, 0, "kavren-dwc (kavren) ", "", false},
    {"dwc: a missing archive", Archiver::dwc, {"t", "NOTHERE"}, 2, "", "NOTHERE.DWC: archive not found\n", false},
    {"dwc: no DWC file", Archiver::dwc, {"x", "JUNK"}, 2, "", "JUNK.DWC: not a DWC archive", false},
};

class CommandLineConventions : public ArchiverRun {};

TEST_F(CommandLineConventions, AreTheSameForBothArchivers) {
    dos::test::writeFile(d() / "JUNK.ARC", "no archive, only text");
    dos::test::writeFile(d() / "JUNK.DWC", "no archive, only text that ends without the signature of one");
    for (How how : {How::inProcess, How::asProgram}) {
        for (const Convention& c : kConventions) {
            SCOPED_TRACE(std::string(nameOf(how)) + ", " + c.name);
            const Outcome outcome =
                how == How::inProcess ? runInProcess(c.archiver, c.arguments, c.archiver == Archiver::pkunpak ? "kavren-pkunpak" : "/usr/bin/kavren-dwc")
                                      : runProgram(c.archiver, c.arguments);
            const std::string name = c.archiver == Archiver::pkunpak ? "kavren-pkunpak" : "kavren-dwc";
            EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
            if (std::string(c.out).empty()) {
                EXPECT_EQ(outcome.out, "");
            } else {
                EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
            }
            if (std::string(c.error).empty()) {
                EXPECT_EQ(outcome.err, "");
                continue;
            }
            EXPECT_EQ(outcome.err.rfind(name + ": ", 0), 0u) << outcome.err;
            const std::string after = outcome.err.substr(std::min(outcome.err.size(), outcome.err.find(": ") + 2));
            if (c.tryHelp) {
                EXPECT_EQ(after, c.error + ("Try '" + name + " --help'\n"));
            } else {
                EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
                EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
            }
        }
    }
}

// The name is argv[0]'s last element from a host shell, whatever it is called.
TEST_F(CommandLineConventions, MessagesNameTheProgramAsItWasInvoked) {
    for (const char* invokedAs : {"/opt/old/bin/pkunpak", "unpack-arc", ""}) {
        SCOPED_TRACE(invokedAs);
        const Outcome outcome = runInProcess(Archiver::pkunpak, {"-x"}, invokedAs);
        const std::string name = std::string(invokedAs).empty() ? "kavren-pkunpak" : fs::path(invokedAs).filename().string();
        EXPECT_EQ(outcome.err, name + ": invalid option -- 'x'\nTry '" + name + " --help'\n");
    }
}

// Inside a DOS run (started by the interpreter, or joining this test's run)
// the messages carry the DOS names.
TEST_F(CommandLineConventions, InsideADosRunMessagesCarryTheDosName) {
    (void)session();  // the test's run, which a program started without a session of its own joins
    for (Archiver archiver : {Archiver::pkunpak, Archiver::dwc}) {
        SCOPED_TRACE(nameOf(archiver));
        const std::string dosName = archiver == Archiver::pkunpak ? "PKUNPAK" : "DWC";
        tools::StringOutput out, err;
        tools::Program::Identity identity = archiver == Archiver::pkunpak ? tools::pkunpak::kIdentity : tools::dwc::kIdentity;
        const std::string invokedAs = "C:\\DOS\\" + dosName + ".EXE";
        identity.invokedAs = invokedAs;
        tools::Program program(identity, out, err);
        const std::vector<std::string> arguments = archiver == Archiver::pkunpak ? std::vector<std::string>{"-q"} : std::vector<std::string>{"q", "X"};
        const int status = program.run([&] { return archiver == Archiver::pkunpak ? tools::pkunpak::run(program, arguments) : tools::dwc::run(program, arguments); });
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.text().rfind(dosName + ": ", 0), 0u) << err.text();
        EXPECT_NE(err.text().find("Try '" + dosName + " --help'"), std::string::npos) << err.text();

        // The same through the real interpreter and the real program.
        testing_support::ProcessOptions options = testing_support::dosRunOptions(homeDirectory());
        options.workingDirectory = d();
        const std::string line = archiver == Archiver::pkunpak ? "PKUNPAK NOTHERE" : "DWC T NOTHERE";
        const testing_support::ProcessResult result = testing_support::run({testing_support::program("kavren-command").string(), "/C", line}, options);
        EXPECT_EQ(result.status, 2) << result.out << result.err;
        EXPECT_EQ(result.err.rfind(dosName + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("NOTHERE." + std::string(archiver == Archiver::pkunpak ? "ARC" : "DWC") + ": archive not found"), std::string::npos)
            << result.err;
    }
}

}  // namespace
}  // namespace archiver_test
