#pragma once
// Everything the conversion run needs from outside itself, behind one
// interface: the console, the command runner, the one input channel, the
// directory operations, the check of a new archive against its ARC and the
// home's lock. The stages of the run call nothing else, so their logic runs
// in tests against a fake (tests/conversion/fake_services.h) as well as
// against the real DOS (dos_run_services.h).
//
// Every operation that can fail the way DOS fails raises a RunError
// (run_error.h) carrying the call site it was called from; the others say
// which of their answers mean what.

#include <chrono>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// What the check of a new DWC against its ARC found (archive_check.h): what
// differs, in one line, nothing when the DWC holds exactly the ARC's
// members; and then how many members that is.
struct [[nodiscard]] ArchiveCheck {
    std::optional<std::string> difference;
    std::size_t members = 0;
};

class RunServices {
public:
    using Where = std::source_location;

    virtual ~RunServices() = default;

    // Console (console.h has the rules).
    virtual void clearScreen() = 0;
    virtual void printLine(std::string_view text) = 0;
    virtual std::string promptLine(std::string_view prompt, Where where = Where::current()) = 0;
    // Bytes straight to the screen, and the key wait of the failure report.
    virtual void writeOut(std::string_view bytes) = 0;
    // When neither standard input nor output is redirected: pauses for
    // `pause` with typing thrown away, then waits for one key, and returns
    // true. Otherwise does nothing and returns false.
    [[nodiscard]] virtual bool waitForKey(std::chrono::milliseconds pause) = 0;
    // True when Ctrl-C was pressed since the run began, outside a command.
    virtual bool breakPending() = 0;
    // The signal a process sent to stop the run (SIGTERM, SIGHUP, SIGPIPE, a
    // SIGINT sent with kill), 0 when none came: the run then stops after the
    // archive it broke off, puts everything back and ends with 128 + it.
    virtual int stopSignal() = 0;

    // Command runner: the interpreter's exit status, 128 + the signal that
    // ended it (dos::exitBreak for Ctrl-C). RunError 5 or 7 (command_runner.h).
    virtual int runCommand(std::string_view commandLine, Where where = Where::current()) = 0;

    // The input channel (text_input_file.h): open, then any number of atEnd,
    // readItem and readLine, then closeAll.
    virtual void openInput(std::string_view name, Where where = Where::current()) = 0;
    virtual std::string readItem(Where where = Where::current()) = 0;
    virtual std::string readLine(Where where = Where::current()) = 0;
    virtual bool atEnd(Where where = Where::current()) = 0;
    virtual void closeAll() = 0;

    // Directories (directory_ops.h).
    virtual void deleteMatching(std::string_view pattern, Where where = Where::current()) = 0;
    virtual bool anyMatching(std::string_view pattern, Where where = Where::current()) = 0;
    virtual void changeDirectory(std::string_view path, Where where = Where::current()) = 0;
    virtual bool findsNothing(std::string_view pattern) = 0;
    // The leftover check of the work directory: when it holds files of an
    // earlier run (any file DOS lists, or a hidden temporary file that a
    // program killed there left), its host folder to name in the notice
    // (empty when it has none); nothing when it holds none.
    virtual std::optional<std::string> earlierRunFilesIn(std::string_view directory) = 0;
    // The host folder of a DOS directory, to name in a notice.
    virtual std::string hostFolder(std::string_view directory) = 0;
    // The current drive and directory, as CD prints it ("U:\").
    virtual std::string currentDirectory() = 0;
    // True when a drive has no room left for a file (below 4 KiB free).
    virtual bool driveIsFull(char drive) = 0;
    // What a dead run left in kavren's own places: true when `directory`
    // lies in the DOS home's own drive C: (dos::Session::inHomesOwnDriveC);
    // removing everything in such a directory, hidden files too, returns how
    // many entries it held (RunError 75 when one cannot be removed).
    virtual bool inHomesOwnDriveC(std::string_view directory) = 0;
    virtual std::size_t removeEverythingIn(std::string_view directory, Where where = Where::current()) = 0;

    // The check of the DWC against the ARC at these DOS paths
    // (archive_check.h). A DWC that the command just run tested (DWC -T) is
    // not decoded again: what the test read of it is compared.
    virtual ArchiveCheck checkAgainstArc(std::string_view arcPath, std::string_view dwcPath) = 0;

    // Takes the DOS home's lock for the rest of the run (run_lock.h); false
    // when another run holds it. Holding it, the run removes the state
    // records of dead runs of the home: one line for each.
    [[nodiscard]] virtual bool lockDosHome() = 0;
    virtual std::vector<std::string> removeRecordsOfDeadRuns() = 0;
};

}  // namespace services
