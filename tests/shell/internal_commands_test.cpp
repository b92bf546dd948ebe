// The other internal commands through the built kavren-command: CD's forms,
// MD and RD, DEL with its question, REN, TYPE, ECHO, SET and PATH; and the
// interactive prompt.

#include "shell/shell_run.h"
#include "shell/case_name.h"

namespace shell::test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Runs single command lines, batch files and typed sessions, then checks the output, the exit
// status and what is left on the drives. Every test starts on C: in C:\WORK with D: in D:\X, so
// bare names refer to files under work(). A changed directory outlives the command and is read
// back through session(). Environment changes end with the command that made them, so SET and PATH
// are tested within one batch file.
class InternalCommandsTest : public ShellRun {
protected:
    void SetUp() override {
        ShellRun::SetUp();
        fs::create_directories(driveC() / "WORK" / "SUB");
        fs::create_directories(driveD() / "X");
        // D: is visited first because the last goTo decides the current drive; the tests expect
        // C:.
        goTo("D:\\X");
        goTo("C:\\WORK");
    }
    fs::path work() const { return driveC() / "WORK"; }
};

// A non-empty err also means that exit status 1 is expected.
struct CdCase {
    const char* line;
    const char* out;
    const char* err;
    const char* directoryOfC;  // afterwards
    const char* directoryOfD;
};

// GoogleTest calls this to show a parameter, which it would otherwise print as raw bytes.
void PrintTo(const CdCase& c, std::ostream* out) { test::printCaseName(c.line, out); }

class CdTest : public InternalCommandsTest, public ::testing::WithParamInterface<CdCase> {};

TEST_P(CdTest, PrintsOrChangesOneDrivesDirectory) {
    const CdCase& c = GetParam();
    ProcessResult result = command(c.line);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, *c.err ? 1 : 0);
    EXPECT_EQ(session().currentDirectory('C'), c.directoryOfC);
    EXPECT_EQ(session().currentDirectory('D'), c.directoryOfD);
    // Naming another drive in CD never makes it the current one.
    EXPECT_EQ(session().currentDrive(), 'C');
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CdTest,
    ::testing::Values(CdCase{"CD", "C:\\WORK\r\n", "", "C:\\WORK", "D:\\X"},
                      CdCase{"chdir d:", "D:\\X\r\n", "", "C:\\WORK", "D:\\X"},
                      CdCase{"CD SUB", "", "", "C:\\WORK\\SUB", "D:\\X"},
                      CdCase{"CD..", "", "", "C:\\", "D:\\X"},
                      CdCase{"cd\\", "", "", "C:\\", "D:\\X"},
                      CdCase{"CD D:\\", "", "", "C:\\WORK", "D:\\"},
                      CdCase{"CD D:..", "", "", "C:\\WORK", "D:\\"},
                      CdCase{"CD NOSUCH", "", "Invalid directory\r\n", "C:\\WORK", "D:\\X"},
                      CdCase{"CD Q:\\", "", "Invalid drive specification\r\n", "C:\\WORK", "D:\\X"},
                      CdCase{"CD Q:", "", "Invalid drive specification\r\n", "C:\\WORK", "D:\\X"},
                      CdCase{"CD 1:", "", "Invalid drive specification\r\n", "C:\\WORK", "D:\\X"}));

TEST_F(InternalCommandsTest, MdAndRdReportEveryRefusal) {
    EXPECT_EQ(command("MD NEW").status, 0);
    EXPECT_TRUE(fs::is_directory(work() / "NEW"));
    EXPECT_EQ(command("MD C:\\NOSUCH\\NEW").err, "Unable to create directory\r\n");
    EXPECT_EQ(command("MD").err, "Invalid number of parameters\r\n");
    // One two-line message covers the current directory, the root, a missing name and a plain
    // file.
    const std::string refused = "Invalid path, not directory,\r\nor directory not empty\r\n";
    EXPECT_EQ(command("RD C:\\WORK").err, refused);  // current directory of C:
    EXPECT_EQ(command("RD C:\\").err, refused);
    EXPECT_EQ(command("RD NOSUCH").err, refused);
    writeFile(work() / "FILE", "x");
    EXPECT_EQ(command("RD FILE").err, refused);
    // NEW is empty and not current, so this is the one RD here that succeeds.
    EXPECT_EQ(command("RD NEW").status, 0);
    EXPECT_FALSE(fs::exists(work() / "NEW"));
}

TEST_F(InternalCommandsTest, DelRemovesMatchingFilesOnly) {
    for (const char* name : {"A.TXT", "B.TXT", "C.DAT", "NOEXT"}) writeFile(work() / name, "x");
    EXPECT_EQ(command("DEL *.TXT").status, 0);
    EXPECT_FALSE(fs::exists(work() / "A.TXT"));
    EXPECT_FALSE(fs::exists(work() / "B.TXT"));
    EXPECT_TRUE(fs::exists(work() / "C.DAT"));
    EXPECT_EQ(command("ERASE *").status, 0);  // no extension given: only names without one
    EXPECT_FALSE(fs::exists(work() / "NOEXT"));
    EXPECT_TRUE(fs::exists(work() / "C.DAT"));
    // The first DEL took both .TXT files, so the same pattern now matches nothing and fails.
    ProcessResult none = command("DEL *.TXT");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "File not found\r\n");
}

TEST_F(InternalCommandsTest, DelOfEveryNameAsksFirst) {
    writeFile(work() / "A.TXT", "x");
    // The second argument is the answer typed to the question; "n" keeps the files.
    ProcessResult kept = command("DEL *.*", "n\n");
    EXPECT_EQ(kept.out, "Are you sure (Y/N)? ");
    EXPECT_TRUE(fs::exists(work() / "A.TXT"));
    // Without an answer nothing is deleted, and the open question line is ended with a line break.
    // Naming a directory means all the files in it, so the question is asked here too.
    ProcessResult unanswered = command("DEL C:\\WORK");
    EXPECT_EQ(unanswered.out, "Are you sure (Y/N)? \r\n");
    EXPECT_TRUE(fs::exists(work() / "A.TXT"));
    // "maybe" is no answer, so the question is repeated; "yes" is then accepted as Y. Only files
    // go: SUB stays.
    ProcessResult deleted = command("DEL C:\\WORK", "maybe\r\nyes\r\n");
    EXPECT_EQ(deleted.out, "Are you sure (Y/N)? Are you sure (Y/N)? ");
    EXPECT_FALSE(fs::exists(work() / "A.TXT"));
    EXPECT_TRUE(fs::is_directory(work() / "SUB"));
}

TEST_F(InternalCommandsTest, DelLeavesReadOnlyFiles) {
    writeFile(work() / "KEEP.TXT", "x");
    // On a POSIX host, deleting a file depends on the directory's permissions, not the file's own.
    // The refusal must therefore come from a check of the read-only state, not from the host's
    // delete.
    fs::permissions(work() / "KEEP.TXT", fs::perms::owner_read);
    ProcessResult result = command("DEL KEEP.TXT");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Access denied\r\n");
    EXPECT_TRUE(fs::exists(work() / "KEEP.TXT"));
}

TEST_F(InternalCommandsTest, RenRenamesUnderATemplate) {
    writeFile(work() / "A.TXT", "a");
    writeFile(work() / "B.TXT", "b");
    // The * in the template takes the old base name, so A.TXT becomes A.BAK and B.TXT becomes
    // B.BAK.
    EXPECT_EQ(command("REN *.TXT *.BAK").status, 0);
    EXPECT_EQ(readFile(work() / "A.BAK"), "a");
    EXPECT_EQ(readFile(work() / "B.BAK"), "b");
    EXPECT_EQ(command("RENAME C:\\WORK\\A.BAK FIRST.TXT").status, 0);
    EXPECT_EQ(readFile(work() / "FIRST.TXT"), "a");
    // A missing source, an existing target and a target on another drive all give the same
    // message.
    for (const char* line : {"REN NOSUCH.TXT X.TXT", "REN B.BAK FIRST.TXT", "REN B.BAK D:\\B.TXT"}) {
        ProcessResult refused = command(line);
        EXPECT_EQ(refused.status, 1) << line;
        EXPECT_EQ(refused.err, "Duplicate file name or File not found\r\n") << line;
    }
    EXPECT_EQ(readFile(work() / "B.BAK"), "b");
}

TEST_F(InternalCommandsTest, TypeWritesDosTextUpToEndOfFileMark) {
    // The literal is split after \x1a because the "a" and "f" of "after" would otherwise be read
    // as further hex digits. Bare line feeds gain a carriage return, the existing pair is not
    // doubled, and output stops at the mark.
    writeFile(work() / "UNIX.TXT", "one\ntwo\r\nthree\n\x1a" "after the mark");
    ProcessResult result = command("TYPE UNIX.TXT");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(command("TYPE NOSUCH.TXT").err, "File not found\r\n");
    // UNIX.TXT would match, but TYPE does not expand wildcards.
    EXPECT_EQ(command("TYPE *.TXT").err, "File not found\r\n");
}

TEST_F(InternalCommandsTest, EchoPrintsOrSwitches) {
    // Spaces and tabs before the text are dropped, while "ECHO." prints an empty line.
    struct Case {
        const char* line;
        const char* out;
    } cases[] = {
        {"ECHO hello world", "hello world\r\n"},
        {"ECHO", "ECHO is on\r\n"},
        {"ECHO.", "\r\n"},
        {"ECHO  \t spaced", "spaced\r\n"},
        {"ECHO OFF", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(command(c.line).out, c.out) << c.line;
}

TEST_F(InternalCommandsTest, SetAndPathChangeTheEnvironmentOfPrograms) {
    // The script prints GREETING and PATH with a bare line feed, which sets its lines apart from
    // the interpreter's own, ending in \r\n. It is found through PATH, as it lies in C:\DOS and
    // not in C:\WORK.
    writeScript(driveC() / "DOS" / "SHOWENV.EXE", "printf '%s|%s\\n' \"$GREETING\" \"$PATH\"\n");
    ProcessResult result = command("SHOWENV");
    EXPECT_EQ(result.out, "|C:\\DOS\n");
    writeFile(work() / "JOB.BAT",
              "@SET greeting=hello there\r\n"
              "@PATH c:\\dos;D:\\\r\n"
              "@SHOWENV\r\n"
              "@SET GREETING=\r\n"
              "@SHOWENV\r\n"
              "@PATH\r\n"
              "@PATH ;\r\n"
              "@PATH\r\n");
    ProcessResult job = command("JOB");
    // SET stores the name in upper case but keeps the value's case; PATH puts its value in upper
    // case. After "SET GREETING=" the program sees nothing before the bar, and "PATH ;" leaves no
    // path at all.
    EXPECT_EQ(job.out, "hello there|C:\\DOS;D:\\\n|C:\\DOS;D:\\\nPATH=C:\\DOS;D:\\\r\nNo Path\r\n");
    EXPECT_EQ(command("SET NOEQUALS").err, "Syntax error\r\n");
    // The path is C:\DOS again, as JOB's changes ended with its interpreter.
    EXPECT_NE(command("SET").out.find("PATH=C:\\DOS\r\n"), std::string::npos);
}

TEST_F(InternalCommandsTest, PromptShowsTheCurrentDirectoryUntilExit) {
    ProcessResult result = interactive("cd sub\r\nEXIT\r\nECHO not run\r\n");
    EXPECT_EQ(result.status, 0);
    // Each prompt follows a line break, and input that is not typed on a terminal is not echoed.
    // Nothing comes after the second prompt because EXIT stops the reading before the last ECHO.
    EXPECT_EQ(result.out, "\r\nC:\\WORK>\r\nC:\\WORK\\SUB>");
    EXPECT_EQ(session().currentDirectory('C'), "C:\\WORK\\SUB");
}

TEST_F(InternalCommandsTest, PromptEndsWithTheInput) {
    ProcessResult result = interactive("ECHO OFF\nCD\nNOSUCH\n");
    // At the end of the input the status is that of the last command, here the failed NOSUCH. ECHO
    // OFF removes the later prompts, so CD's answer directly follows the first one.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "\r\nC:\\WORK>C:\\WORK\r\n");
    EXPECT_EQ(result.err, "Bad command or file name\r\n");
}

// CLS sends the terminal's own sequence, and nothing to a file, a pipe or a
// terminal that has none.
TEST_F(InternalCommandsTest, ClsClearsATerminalByItsOwnSequenceOnly) {
    EXPECT_EQ(command("CLS").out, "");
    EXPECT_EQ(command("CLS >CLEARED.TXT").status, 0);
    EXPECT_EQ(readFile(work() / "CLEARED.TXT"), "");
    const std::string program = testing_support::program("kavren-command").string();
    // A real pseudo-terminal is needed, since CLS looks at the kind of output and at TERM. The
    // xterm sequence moves the cursor home and then clears; "dumb" has no such sequence.
    for (const auto& [term, screen] : {std::pair<std::string, std::string>{"xterm", "\x1b[H\x1b[2J"}, {"dumb", ""}}) {
        SCOPED_TRACE(term);
        testing_support::ProcessOptions options;
        options.setEnv = {{"TERM", term}};
        testing_support::PtyProcess shell({program, "/C", "CLS"}, options);
        EXPECT_EQ(shell.wait(), 0);
        // Output can still be waiting in the pseudo-terminal after the process has ended, so it is
        // collected before the comparison.
        shell.drain(std::chrono::milliseconds(50));
        EXPECT_EQ(shell.output(), screen);
    }
}

TEST_F(InternalCommandsTest, HostShellOptions) {
    std::string program = testing_support::program("kavren-command").string();
    ProcessResult help = testing_support::run({program, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: kavren-command"), std::string::npos);
    ProcessResult version = testing_support::run({program, "--version"});
    EXPECT_EQ(version.status, 0);
    // KAVREN_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(version.out, "kavren-command (kavren) " KAVREN_VERSION "\n");
    // Arguments after /c are joined into one command line, so this runs "cd d:" and prints the
    // directory set in SetUp.
    ProcessResult separate = testing_support::run({program, "/c", "cd", "d:"});
    EXPECT_EQ(separate.out, "D:\\X\r\n");
}

}  // namespace
}  // namespace shell::test
