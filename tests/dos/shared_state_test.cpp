// The DOS state shared by the programs of a run: a child's drive and
// directory changes hold for its parent, and a run begins where it was started.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "dos/detail/shared_state.h"
#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos_test_support.h"

// Checks how the DOS state of a run passes between processes and where a new run begins. In most
// tests a Session made in this process begins the run and names its record in the environment; a
// helper program started with that environment joins the run, changes a drive or directory and
// exits. The parent then sees the change through reload(), or straight after runProgram(). A
// Session must therefore be alive before the helper starts, or the helper has to begin a run
// itself and exits with 2. Other tests work on the record file directly, or set the working
// directory or variables first and look at what a new Session makes of them.
extern char** environ;

namespace dos {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

struct ChildResult {
    // Stays -1 for a child that a signal ended, which is none of the helper's own codes: 0 when
    // all steps succeeded, 1 for a failed step, 2 when it found no run to join.
    int exitCode = -1;
    std::string output;
};

// Runs the session helper with the steps as arguments and this process's
// environment (so it joins this process's run).
ChildResult runHelper(const std::vector<std::string>& steps) {
    std::vector<std::string> arguments{DOS_SESSION_HELPER};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    // These pointers lead into the strings of `arguments`, so that vector must not change or go
    // away before the spawn. The null pointer at the end is how the child finds the end of its
    // arguments.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes into the pipe; the helper's error messages still appear on the
    // test's own standard error.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open, read() would never
    // report the end of the output and the loop would hang.
    close(pipeEnds[1]);
    ChildResult result;
    char buffer[256];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    // posix_spawn returns its error instead of setting errno. It is looked at only now so that
    // both pipe ends are closed before the throw; without a child the read loop has met the end of
    // the pipe at once.
    if (spawned != 0) throw std::runtime_error("cannot start the session helper");
    int status = 0;
    // Waiting comes after the pipe is drained, since a child with more output than the pipe holds
    // would block in its write and never exit.
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class SharedStateTest : public test::DosFixture {
protected:
    SharedStateTest() {
        fs::create_directories(root() / "d" / "ARCS");
        fs::create_directories(root() / "d" / "Work");
        fs::create_directories(root() / "e" / "sub");
    }
    // The host names are in mixed case on purpose: the tests expect Work and sub back as WORK and
    // SUB.
    std::vector<DriveMapping> drives() const { return {{'D', root() / "d"}, {'E', root() / "e"}}; }
};

TEST_F(SharedStateTest, ChildChangesHoldForTheParentAfterReload) {
    Session session(drives());
    ASSERT_TRUE(session.beganRun());
    ASSERT_EQ(session.setCurrentDrive('D'), DosError::none);

    // The second step changes D:'s directory without leaving E:, so "sub" is then taken relative
    // to E: and gives E:\SUB.
    const ChildResult child = runHelper({"E:", "D:\\ARCS", "sub"});
    ASSERT_EQ(child.exitCode, 0);

    EXPECT_EQ(session.currentDrive(), 'D');  // not seen before reload
    session.reload();
    EXPECT_EQ(session.currentDrive(), 'E');
    EXPECT_EQ(session.currentDirectory('D'), "D:\\ARCS");
    EXPECT_EQ(session.currentDirectory('E'), "E:\\SUB");
    EXPECT_EQ(session.locateHostPath((root() / "e" / "sub").string()).value.dosPath, session.currentDirectory('E'));
}

TEST_F(SharedStateTest, ChildSeesTheParentsChanges) {
    Session session(drives());
    ASSERT_EQ(session.changeDirectory("d:\\work"), DosError::none);
    ASSERT_EQ(session.setCurrentDrive('e'), DosError::none);

    const ChildResult child = runHelper({"?"});
    ASSERT_EQ(child.exitCode, 0);
    EXPECT_NE(child.output.find("E "), std::string::npos) << child.output;
    EXPECT_NE(child.output.find(" D:\\WORK "), std::string::npos) << child.output;
    // The closing space is there only because the helper prints another drive after E:, namely Z:;
    // without one, a line break would follow.
    EXPECT_NE(child.output.find(" E:\\ "), std::string::npos) << child.output;
}

TEST_F(SharedStateTest, FailedChangeInChildLeavesTheStateAlone) {
    Session session(drives());
    ASSERT_EQ(session.setCurrentDrive('D'), DosError::none);
    // Exit code 1 shows that the step itself was refused; 2 would mean that the helper never
    // joined the run and the test proved nothing.
    EXPECT_EQ(runHelper({"Q:"}).exitCode, 1);
    EXPECT_EQ(runHelper({"D:\\NOPE"}).exitCode, 1);
    session.reload();
    EXPECT_EQ(session.currentDrive(), 'D');
    EXPECT_EQ(session.currentDirectory('D'), "D:\\");
}

TEST_F(SharedStateTest, FirstSessionOwnsThePrivateRecordAndRemovesIt) {
    fs::path record;
    {
        Session session(drives());
        ASSERT_TRUE(session.beganRun());
        const char* name = std::getenv("KAVREN_DOS_STATE");
        ASSERT_NE(name, nullptr);
        record = name;
        struct stat info {};
        ASSERT_EQ(stat(record.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        {
            // Made without a drive list, so that it knows E: can only come from the record it
            // joined.
            Session joined;
            EXPECT_FALSE(joined.beganRun());
            EXPECT_TRUE(joined.driveExists('e'));
        }
        EXPECT_TRUE(fs::exists(record));  // a joining session leaves it
    }
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(std::getenv("KAVREN_DOS_STATE"), nullptr);
}

// An archiver called from a host shell keeps the state to itself; the record
// is made for the first program the run starts, which joins the run through it.
TEST_F(SharedStateTest, ARunThatRecordsItsStateWhenSharedMakesTheRecordForItsFirstProgram) {
    // The helper's own folder is mapped as H:, because runProgram() takes a DOS path and the
    // helper needs one.
    const fs::path helper(DOS_SESSION_HELPER);
    std::vector<DriveMapping> mapped = drives();
    mapped.push_back({'H', helper.parent_path()});
    fs::path record;
    {
        Session session(mapped, ImageChanges::inPlace, StateRecord::whenShared);
        ASSERT_TRUE(session.beganRun());
        EXPECT_EQ(std::getenv("KAVREN_DOS_STATE"), nullptr) << "nothing shared yet";
        ASSERT_EQ(session.setCurrentDrive('D'), DosError::none);
        // With no record to read, reload() must leave the state in memory as it is.
        session.reload();
        EXPECT_EQ(session.currentDrive(), 'D') << "kept without a record";

        auto program = session.locateHostPath(helper.string());
        ASSERT_TRUE(program);
        const ProgramExit exit = session.runProgram({program.value.dosPath, {"E:", "sub"}, "", {}});
        ASSERT_EQ(exit.startError, DosError::none);
        EXPECT_EQ(exit.status, 0);
        // No reload() here, unlike after runHelper(): runProgram() takes in the child's changes
        // itself.
        EXPECT_EQ(session.currentDrive(), 'E') << "the child's change, read back";
        EXPECT_EQ(session.currentDirectory('E'), "E:\\SUB");
        ASSERT_NE(std::getenv("KAVREN_DOS_STATE"), nullptr);
        record = std::getenv("KAVREN_DOS_STATE");
        EXPECT_TRUE(fs::exists(record));
    }
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(std::getenv("KAVREN_DOS_STATE"), nullptr);
}

TEST_F(SharedStateTest, RecordThatIsGoneOrDamagedBeginsANewRun) {
    test::ScopedVariable missing("KAVREN_DOS_STATE", (root() / "no-such-record").string());
    {
        Session session(drives());
        EXPECT_TRUE(session.beganRun());
    }
    writeFile(root() / "damaged", "not a state record");
    test::ScopedVariable damaged("KAVREN_DOS_STATE", (root() / "damaged").string());
    // Declared after both variables, so the session ends before they are put back.
    Session session(drives());
    EXPECT_TRUE(session.beganRun());
    EXPECT_NE(std::string(std::getenv("KAVREN_DOS_STATE")), (root() / "damaged").string());
}

// A record keeps the state before the newest: a writer killed in mid-write
// (here: the newest copy cut short) leaves that one in force, and every
// later write goes on from what was read.
TEST_F(SharedStateTest, AWriteCutShortLeavesTheStateBeforeItInForce) {
    const detail::StateFile writer = detail::StateFile::create();
    detail::SharedState state;
    state.home = root();
    state.currentDrive = 'C';
    state.drives = {{'C', root(), "\\", DriveKind::directory}};
    // Two writes, so that the record holds an older state, "\", beside the newest, "\SUB". Cutting
    // off the last byte spoils the newest, and read() must fall back to "\".
    ASSERT_EQ(writer.write(state), DosError::none);
    state.drives[0].directory = "\\SUB";
    ASSERT_EQ(writer.write(state), DosError::none);
    const detail::StateFile reader(writer.path());
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.read()->drives[0].directory, "\\SUB");

    fs::resize_file(writer.path(), fs::file_size(writer.path()) - 1);  // the newest copy lies last
    const std::optional<detail::SharedState> before = reader.read();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->drives[0].directory, "\\");
    for (const char* directory : {"\\A", "\\B", "\\C"}) {
        state.drives[0].directory = directory;
        ASSERT_EQ(reader.write(state), DosError::none);
        // A fresh StateFile reads each value back, so the check rests on the file alone and not on
        // something the writing object remembers.
        EXPECT_EQ(detail::StateFile(writer.path()).read()->drives[0].directory, directory);
    }
    // No session owns this record, so the test has to remove it.
    writer.remove();
}

TEST_F(SharedStateTest, EachDriveKeepsItsOwnDirectory) {
    Session session(drives());
    // No backslash after the colon: the path is relative to D:'s own directory, still the root
    // here, whichever drive is current.
    ASSERT_EQ(session.changeDirectory("D:ARCS"), DosError::none);
    ASSERT_EQ(session.changeDirectory("E:\\SUB"), DosError::none);
    ASSERT_EQ(session.setCurrentDrive('E'), DosError::none);
    EXPECT_EQ(session.currentDirectory('D'), "D:\\ARCS");
    EXPECT_EQ(session.currentDirectory('E'), "E:\\SUB");
    ASSERT_EQ(session.setCurrentDrive('D'), DosError::none);
    EXPECT_EQ(session.locateHostPath((root() / "d" / "ARCS").string()).value.dosPath, session.currentDirectory('D'));
    EXPECT_EQ(session.setCurrentDrive('Q'), DosError::invalidDrive);
    EXPECT_EQ(session.currentDrive(), 'D');
}

// Where a run begins: the drive whose root is the longest prefix of the host
// working directory, with the components below it under their DOS names.
TEST_F(SharedStateTest, BeginsAtTheHostWorkingDirectory) {
    fs::create_directories(root() / "d" / "Work" / "long directory name");
    fs::current_path(root() / "d" / "Work" / "long directory name");
    {
        // The inner block ends this run, so that the next Session begins one of its own instead of
        // finding this one's record in the environment.
        Session session(drives());
        EXPECT_EQ(session.currentDrive(), 'D');
        EXPECT_EQ(session.currentDirectory('D'), "D:\\WORK\\" + shortNameOf("long directory name"));
        EXPECT_EQ(session.currentDirectory('E'), "E:\\");
        EXPECT_EQ(session.locateHostPath((root() / "d" / "Work" / "long directory name").string()).value.dosPath,
                  session.currentDirectory('D'));
    }
    // F: maps a directory inside D:, so it is the longer prefix.
    Session session({{'D', root() / "d"}, {'F', root() / "d" / "Work"}});
    // D: holds the working directory too, as WORK and the long name below it, but F:'s root is one
    // component longer and leaves only the long name.
    EXPECT_EQ(session.currentDrive(), 'F');
    EXPECT_EQ(session.currentDirectory('F'), "F:\\" + shortNameOf("long directory name"));
}

TEST_F(SharedStateTest, BeginsOnCWhenNoDriveHoldsTheWorkingDirectory) {
    DosHome::prepare(homeDirectory(), root() / "bin");
    // Z: maps the host's root and would hold any working directory, so its link must go before the
    // session starts for the fallback to C: to show. The home is prepared first so that the link
    // is there to remove.
    fs::remove(homeDirectory() / "dosdevices" / "z:");
    fs::create_directories(root() / "outside");
    fs::current_path(root() / "outside");
    Session session(drives());
    EXPECT_EQ(session.currentDrive(), 'C');
    EXPECT_EQ(session.currentDirectory('C'), "C:\\");
    EXPECT_FALSE(session.driveExists('Z'));
}

TEST_F(SharedStateTest, AHiddenWorkingDirectoryIsReachedByItsAlias) {
    fs::create_directories(root() / "d" / ".hidden");
    fs::current_path(root() / "d" / ".hidden");
    Session session({{'D', root() / "d"}});
    EXPECT_EQ(session.currentDrive(), 'D');
    EXPECT_EQ(session.currentDirectory('D'), "D:\\" + shortNameOf(".hidden"));
}

TEST_F(SharedStateTest, ATemporaryDirectoryOfTheProgramsIsOutsideTheDrive) {
    // Unlike .hidden in the test before, a name of this form gets no DOS alias, so the run begins
    // on C: although the directory lies below D:'s root.
    fs::create_directories(root() / "d" / ".kavren+temp-x");
    fs::current_path(root() / "d" / ".kavren+temp-x");
    Session session({{'D', root() / "d"}});
    // Z: maps / but cannot name it either.
    EXPECT_EQ(session.currentDirectory('C'), "C:\\");
    EXPECT_EQ(session.currentDrive(), 'C');
}

TEST_F(SharedStateTest, ExtraDriveMustBeADirectory) {
    EXPECT_THROW(Session({{'A', root() / "missing"}}), std::runtime_error);
}

TEST_F(SharedStateTest, NewRunSetsDosComspecAndPath) {
    // An absent value means the variable is unset, which must give the same result as an empty
    // one. Host values such as /usr/bin:/bin or /bin/sh give way to the defaults, while values
    // already in DOS form, such as C:\DOS;D:\BIN, are kept.
    struct Case {
        std::optional<std::string> path, comspec;
        std::string expectedPath, expectedComspec;
    } cases[] = {
        {"/usr/bin:/bin", std::nullopt, "C:\\DOS", "C:\\COMMAND.COM"},
        {"C:\\DOS;D:\\BIN", "D:\\4DOS.COM", "C:\\DOS;D:\\BIN", "D:\\4DOS.COM"},
        {std::nullopt, "/bin/sh", "C:\\DOS", "C:\\COMMAND.COM"},
        {"", "", "C:\\DOS", "C:\\COMMAND.COM"},
    };
    for (const Case& c : cases) {
        test::ScopedVariable path("PATH", c.path);
        test::ScopedVariable comspec("COMSPEC", c.comspec);
        // The variables must be set before this line, since the session adapts them as the run
        // begins.
        Session session(drives());
        EXPECT_EQ(std::string(std::getenv("PATH")), c.expectedPath);
        EXPECT_EQ(std::string(std::getenv("COMSPEC")), c.expectedComspec);
    }
}

}  // namespace
}  // namespace dos
