// Which program a command word runs: internal commands first, then the
// current directory (or the typed path), then each PATH directory, with .COM
// before .EXE before .BAT; and what comes back from the program.

#include <algorithm>

#include "shell/shell_run.h"
#include "shell/case_name.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Runs real commands against a drive C: in a host directory and checks which program the search
// picks and what comes back from it. The fixture makes three directories and starts in HERE; the
// search tests fill them with programs that print their own path, so the output tells which one
// ran. Other tests check exit statuses and batch files. This helper evens out line ends, since
// batch files print CR LF and host scripts a bare LF.
std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Every program the search may find prints where it lies (relative to C:).
void writeProgram(const fs::path& driveC, const std::string& file) {
    // A batch file is read by the interpreter itself, the others run as host scripts. The "@"
    // keeps the batch line from being echoed into the output.
    if (file.ends_with(".BAT")) {
        writeFile(driveC / file, "@ECHO " + file + "\r\n");
    } else {
        writeScript(driveC / file, "echo " + file + "\n");
    }
}

class CommandSearchTest : public ShellRun {
protected:
    void SetUp() override {
        // Must come first: the lines below need the drive it sets up.
        ShellRun::SetUp();
        for (const char* directory : {"HERE", "P1", "P2"}) fs::create_directories(driveC() / directory);
        goTo("C:\\HERE");
    }
};

struct SearchCase {
    std::vector<std::string> files;  // below drive C:
    const char* path;                // the DOS PATH
    const char* line;
    const char* out;                 // the program that ran, or nothing
    const char* err;
    bool pathOnly = false;           // run as the conversion runs its command lines
};

void PrintTo(const SearchCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

// Takes only the parameter interface from GoogleTest, because the fixture already brings in the
// test base class.
class SearchOrderTest : public CommandSearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchOrderTest, RunsTheFirstProgramFound) {
    const SearchCase& c = GetParam();
    for (const std::string& file : c.files) writeProgram(driveC(), file);
    setVariable("PATH", std::string(c.path));
    if (c.pathOnly) setVariable("KAVREN_COMMAND_SEARCH", "PATH");
    ProcessResult result = command(c.line);
    EXPECT_EQ(withoutCarriageReturns(result.out), c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, *c.out ? 0 : 1);
}

// The directory counts before the extension: HERE/FOO.BAT beats P1/FOO.COM. Within a directory
// .COM beats .EXE even when "FOO.EXE" was typed. A word with a drive or path is looked up in that
// one place, so "D:FOO" never reaches PATH. A path directory that does not exist is passed over
// silently, an invalid drive with a message, and the search goes on after both. CD stays the
// internal command although HERE holds a CD.COM.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchOrderTest,
    ::testing::Values(
        SearchCase{{"HERE/FOO.BAT", "HERE/FOO.EXE", "HERE/FOO.COM"}, "C:\\P1", "FOO", "HERE/FOO.COM\n", ""},
        SearchCase{{"HERE/FOO.BAT", "HERE/FOO.EXE"}, "C:\\P1", "foo", "HERE/FOO.EXE\n", ""},
        SearchCase{{"HERE/FOO.BAT", "P1/FOO.COM"}, "C:\\P1", "FOO", "HERE/FOO.BAT\n", ""},
        SearchCase{{"P2/FOO.EXE", "P2/FOO.COM"}, "C:\\P1;C:\\P2", "FOO", "P2/FOO.COM\n", ""},
        SearchCase{{"P1/FOO.EXE", "P2/FOO.COM"}, "C:\\P1;C:\\P2", "FOO", "P1/FOO.EXE\n", ""},
        SearchCase{{"HERE/FOO.COM", "HERE/FOO.EXE"}, "C:\\P1", "FOO.EXE", "HERE/FOO.COM\n", ""},
        SearchCase{{"HERE/FOO.COM", "P2/FOO.EXE"}, "C:\\P1", "C:\\P2\\FOO", "P2/FOO.EXE\n", ""},
        SearchCase{{"P1/FOO.COM"}, "C:\\P1", "D:FOO", "", "Bad command or file name\r\n"},
        SearchCase{{"P1/FOO.EXE"}, "Q:\\BIN;C:\\P1", "FOO", "P1/FOO.EXE\n", "Invalid drive in search path\r\n"},
        SearchCase{{"P1/FOO.EXE"}, "C:\\NOSUCH;C:\\P1", "FOO", "P1/FOO.EXE\n", ""},
        SearchCase{{"HERE/foo.exe"}, "C:\\P1", "FOO", "HERE/foo.exe\n", ""},
        SearchCase{{"HERE/FOO.EXE"}, "C:\\P1", "F*", "", "Bad command or file name\r\n"},
        SearchCase{{}, "C:\\P1", "NOSUCH", "", "Bad command or file name\r\n"},
        SearchCase{{"HERE/CD.COM", "HERE/CD.EXE"}, "C:\\P1", "CD", "C:\\HERE\n", ""}));

// The conversion's command lines run with KAVREN_COMMAND_SEARCH=PATH: the
// current directory, which holds what came out of an archive, is never
// searched, nor reached by a path or a PATH entry that starts there (a PATH
// naming it from its root is the user's own choice); batch files along PATH
// run as ever, and a batch file they start is looked for along PATH too.
INSTANTIATE_TEST_SUITE_P(
    AlongPathOnly, SearchOrderTest,
    ::testing::Values(
        SearchCase{{"HERE/FOO.BAT", "HERE/FOO.COM", "P1/FOO.EXE"}, "C:\\P1", "FOO", "P1/FOO.EXE\n", "", true},
        SearchCase{{"HERE/FOO.COM"}, "C:\\P1", "FOO", "", "Bad command or file name\r\n", true},
        SearchCase{{"HERE/FOO.BAT"}, "C:\\P1", "foo.bat", "", "Bad command or file name\r\n", true},
        SearchCase{{"HERE/FOO.COM"}, "C:\\P1", ".\\FOO", "", "Bad command or file name\r\n", true},
        SearchCase{{"HERE/FOO.COM"}, "C:\\P1", "C:FOO", "", "Bad command or file name\r\n", true},
        SearchCase{{"HERE/FOO.COM"}, "C:\\P1", "..\\HERE\\FOO", "", "Bad command or file name\r\n", true},
        SearchCase{{"HERE/FOO.COM"}, "C:\\HERE", "FOO", "HERE/FOO.COM\n", "", true},
        SearchCase{{"HERE/FOO.COM", "P1/FOO.EXE"}, ".;C:\\P1", "FOO", "P1/FOO.EXE\n", "", true},
        SearchCase{{"HERE/FOO.COM"}, "C:.;..\\HERE", "FOO", "", "Bad command or file name\r\n", true},
        SearchCase{{"HERE/FOO.COM", "P2/FOO.EXE"}, "C:\\P1", "C:\\P2\\FOO", "P2/FOO.EXE\n", "", true},
        SearchCase{{"P1/JOB.BAT"}, "C:\\P1", "JOB", "P1/JOB.BAT\n", "", true}));

TEST_F(CommandSearchTest, ABatchFileAlongPathStartsNoBatchFileOfTheCurrentDirectory) {
    setVariable("KAVREN_COMMAND_SEARCH", "PATH");
    setVariable("PATH", "C:\\P1;C:\\P2");
    writeFile(driveC() / "P1" / "CHAIN.BAT", "@NEXT\r\n");
    writeFile(driveC() / "HERE" / "NEXT.BAT", "@ECHO the archive's\r\n");
    writeFile(driveC() / "P2" / "NEXT.BAT", "@ECHO the installed one\r\n");
    ProcessResult result = command("CHAIN");
    EXPECT_EQ(result.out, "the installed one\r\n");
    EXPECT_EQ(result.status, 0);

    // An interpreter the batch file starts is held to PATH as well.
    writeFile(driveC() / "P1" / "NESTED.BAT", "@C:\\COMMAND.COM /C NEXT\r\n");
    fs::remove(driveC() / "P2" / "NEXT.BAT");
    result = command("NESTED");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Bad command or file name\r\n");
}

TEST_F(CommandSearchTest, ADirectoryIsNoProgram) {
    // The name fits the search, so only the check for a directory keeps it from being run.
    fs::create_directories(driveC() / "HERE" / "FOO.EXE");
    ProcessResult result = command("FOO");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Bad command or file name\r\n");
}

struct StatusCase {
    const char* body;  // of the program's script; nullptr: not a script
    bool executable;
    int status;
    const char* err;
};

void PrintTo(const StatusCase& c, std::ostream* out) { test::printCaseName(c.body ? c.body : "(no script)", out); }

class ProgramStatusTest : public CommandSearchTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ProgramStatusTest, BecomesTheInterpretersStatus) {
    const StatusCase& c = GetParam();
    fs::path program = driveC() / "HERE" / "PROG.EXE";
    if (c.body) {
        writeScript(program, c.body);
    } else {
        // Neither a script nor a program the host can load, so starting it fails although it may
        // be executed.
        writeFile(program, std::string("\x01\x02 no program", 13));
    }
    // Set after writing, so that the row decides about the execute permission and not the function
    // that made the file.
    fs::permissions(program, c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    ProcessResult result = command("PROG");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
}

// An exit status is passed on unchanged, and death by a signal becomes 128 plus its number, 143
// for signal 15. A program that could not be started gives 1 and a message that tells the two
// causes apart.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramStatusTest,
                         ::testing::Values(StatusCase{"exit 0\n", true, 0, ""},
                                           StatusCase{"exit 7\n", true, 7, ""},
                                           StatusCase{"kill -TERM $$\n", true, 128 + 15, ""},
                                           StatusCase{"exit 0\n", false, 1, "Access denied\r\n"},
                                           StatusCase{nullptr, true, 1, "Error in EXE file\r\n"}));

// The label line prints nothing, and %1 and %2 become "one" and "OUT.TXT". The CD takes effect in
// this same interpreter, so the later redirection creates OUT.TXT in P1 and not in HERE. The
// unknown last command sets the status to 1.
TEST_F(CommandSearchTest, BatchFileRunsItsLinesInThisInterpreter) {
    writeFile(driveC() / "HERE" / "JOB.BAT",
              "@ECHO OFF\r\n"
              ":START\r\n"
              "ECHO first %1\r\n"
              "CD \\P1\r\n"
              "ECHO done>%2\r\n"
              "NOSUCH\r\n");
    ProcessResult result = command("JOB one OUT.TXT");
    EXPECT_EQ(result.out, "first one\r\n");
    EXPECT_EQ(result.err, "Bad command or file name\r\n");
    EXPECT_EQ(result.status, 1);  // its last command's
    EXPECT_EQ(session().currentDirectory('C'), "C:\\P1");
    EXPECT_EQ(readFile(driveC() / "P1" / "OUT.TXT"), "done\r\n");
}

TEST_F(CommandSearchTest, BatchLinesAreEchoedAfterThePromptWhileEchoIsOn) {
    writeFile(driveC() / "HERE" / "SHOW.BAT", "ECHO hi\r\n@ECHO quiet\r\n");
    ProcessResult result = command("SHOW");
    // An echoed line has an empty line and the prompt before it and its own output after it. The
    // "@" line shows its output alone, without an empty line or prompt.
    EXPECT_EQ(result.out, "\r\nC:\\HERE>ECHO hi\r\nhi\r\nquiet\r\n");
}

// Control does not return to FIRST.BAT after SECOND.BAT ends, so its second line never runs.
TEST_F(CommandSearchTest, BatchFileStartedFromABatchFileReplacesIt) {
    writeFile(driveC() / "HERE" / "FIRST.BAT", "@SECOND\r\n@ECHO not reached\r\n");
    writeFile(driveC() / "HERE" / "SECOND.BAT", "@ECHO in second\r\n");
    ProcessResult result = command("FIRST");
    EXPECT_EQ(result.out, "in second\r\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace shell::test
