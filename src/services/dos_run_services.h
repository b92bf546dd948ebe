#pragma once
// The run-time services over the real DOS: the console of this process, the
// interpreter named by COMSPEC, files and directories of a DOS session. It
// owns what a run holds: the console modes, the open input file, the home's
// lock once taken, and the record a command's DWC test leaves of what it
// read (archive/dwc/test_record.h): each command gets a note of its own to
// leave one in (dos/run_note.h, named through the environment), so the check
// that follows a test reads what that very test read, never an older record.

#include <memory>
#include <optional>

#include "dos/home_lock.h"
#include "dos/run_note.h"
#include "dos/session.h"
#include "services/console.h"
#include "services/run_services.h"
#include "services/text_input_file.h"

namespace services {

class DosRunServices : public RunServices {
public:
    // The targets typed at the prompt on a terminal are kept in the DOS home
    // (target_history) for the next run.
    explicit DosRunServices(dos::Session& session) : session_(session) {
        console_.keepHistory(dos::PromptHistory::inDefaultHome("target_history"));
    }
    ~DosRunServices() override;
    DosRunServices(const DosRunServices&) = delete;
    DosRunServices& operator=(const DosRunServices&) = delete;

    // The session the services work in, for what a batch job reads beside the run.
    const dos::Session& session() const { return session_; }

    // The drive links of the home that lead nowhere are named right after the
    // screen is cleared (on standard error), where the user sees them.
    void clearScreen() override;
    void printLine(std::string_view text) override { console_.printLine(text); }
    std::string promptLine(std::string_view prompt, Where where) override { return console_.promptLine(prompt, where); }
    void writeOut(std::string_view bytes) override { services::writeOut(bytes); }
    bool waitForKey(std::chrono::milliseconds pause) override;
    bool breakPending() override { return services::breakPending(); }
    int stopSignal() override { return services::stopSignal(); }

    int runCommand(std::string_view commandLine, Where where) override;

    void openInput(std::string_view name, Where where) override;
    std::string readItem(Where where) override;
    std::string readLine(Where where) override;
    bool atEnd(Where where) override;
    void closeAll() override { channel_.reset(); }

    void deleteMatching(std::string_view pattern, Where where) override;
    bool anyMatching(std::string_view pattern, Where where) override;
    void changeDirectory(std::string_view path, Where where) override;
    bool findsNothing(std::string_view pattern) override;
    std::optional<std::string> earlierRunFilesIn(std::string_view directory) override;
    std::string hostFolder(std::string_view directory) override;
    std::string currentDirectory() override { return session_.currentDirectory(session_.currentDrive()); }
    bool driveIsFull(char drive) override;
    bool inHomesOwnDriveC(std::string_view directory) override { return session_.inHomesOwnDriveC(directory); }
    std::size_t removeEverythingIn(std::string_view directory, Where where) override;

    ArchiveCheck checkAgainstArc(std::string_view arcPath, std::string_view dwcPath) override;
    bool lockDosHome() override;
    std::vector<std::string> removeRecordsOfDeadRuns() override;

private:
    TextReader& channel(Where where);
    // Where the command run last may have left its test's record.
    dos::RunNote testRecordNote() const;

    dos::Session& session_;
    Console console_;
    std::unique_ptr<TextReader> channel_;  // the one input channel, when open
    std::optional<dos::HomeLock> lock_;    // held until the services go
    unsigned commands_ = 0;                // run so far
};

}  // namespace services
