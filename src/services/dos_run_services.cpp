/*
 * Carries the run's requests to the session, the console and the free service functions, and keeps
 * the state that spans calls: the input channel, the home's lock and the command counter. The
 * counter ties a command to its test record: runCommand advances it and exports the new key, and
 * checkAgainstArc then reads the note under that same key, so it has to be called before the next
 * command. openInput comes before readItem and readLine.
 */
#include "services/dos_run_services.h"

#include <cstdio>
#include <cstdlib>

#include "archive/dwc/test_record.h"
#include "services/archive_check.h"
#include "services/command_runner.h"
#include "services/directory_ops.h"
#include "services/run_error.h"
#include "services/run_lock.h"

namespace services {

namespace {

// The note of the `command`th command of the run.
std::string testRecordKey(unsigned command) { return "test-" + std::to_string(command); }

}  // namespace

// Clears the note of the final command if no check has consumed it. The session must outlive this
// object, since the note is reached through it.
DosRunServices::~DosRunServices() { testRecordNote().remove(); }

// The key follows commands_: "test-3" after the third command, and "test-0" before the first, a
// key no command is given.
dos::RunNote DosRunServices::testRecordNote() const { return dos::RunNote(session_, testRecordKey(commands_)); }
void DosRunServices::clearScreen() {
    console_.clearScreen();
    std::fputs(dos::warningLines(session_.brokenDriveLinks(), "kavren").c_str(), stderr);
    std::fflush(stderr);
}

int DosRunServices::runCommand(std::string_view commandLine, Where where) {
    // Has to precede the increment: afterwards testRecordNote() would name the new command's note
    // and the old one would stay behind.
    testRecordNote().remove();  // the last command's, unread
    ++commands_;
    // The final 1 makes setenv overwrite the previous key; with 0 the variable would stay at its
    // first value for all later commands.
    setenv(archive::dwc::kTestRecordVariable, testRecordKey(commands_).c_str(), 1);
    return services::runCommand(session_, commandLine, where);
}

// If openTextFile throws, the assignment never happens and a channel opened earlier stays as it
// was.
void DosRunServices::openInput(std::string_view name, Where where) { channel_ = openTextFile(session_, name, where); }

TextReader& DosRunServices::channel(Where where) {
    // Reading a closed channel is what BASIC calls a bad file number; here it
    // can only be a fault in the program itself.
    if (!channel_) throw RunError(illegalFunctionCall, where);
    return *channel_;
}

std::string DosRunServices::readItem(Where where) { return channel(where).readItem(where); }

std::string DosRunServices::readLine(Where where) { return channel(where).readLine(where); }

// A closed channel counts as being at its end, so a loop that tests this first stops instead of
// meeting the error from channel().
bool DosRunServices::atEnd(Where where) { return !channel_ || channel_->atEnd(where); }

void DosRunServices::deleteMatching(std::string_view pattern, Where where) {
    services::deleteMatching(session_, pattern, where);
}

bool DosRunServices::anyMatching(std::string_view pattern, Where where) {
    return services::anyMatching(session_, pattern, where);
}

void DosRunServices::changeDirectory(std::string_view path, Where where) {
    services::changeDirectory(session_, path, where);
}

bool DosRunServices::findsNothing(std::string_view pattern) { return services::findsNothing(session_, pattern); }

std::optional<std::string> DosRunServices::earlierRunFilesIn(std::string_view directory) {
    return services::earlierRunFilesIn(session_, directory);
}

std::string DosRunServices::hostFolder(std::string_view directory) { return session_.hostFolderText(directory); }

// False means that no wait took place and nothing was written; runWithFailureReport relies on that
// to end the line itself.
bool DosRunServices::waitForKey(std::chrono::milliseconds pause) {
    if (!console_.isInteractive()) return false;
    console_.waitForKey(pause);
    return true;
}

ArchiveCheck DosRunServices::checkAgainstArc(std::string_view arcPath, std::string_view dwcPath) {
    const dos::RunNote note = testRecordNote();
    std::optional<archive::dwc::TestRecord> tested;
    if (const std::optional<std::string> text = note.read()) tested = archive::dwc::decodeTestRecord(*text);
    // Removed once read, so a second check after the same command finds no record and passes an
    // empty `tested`.
    note.remove();
    return services::checkAgainstArc(session_, arcPath, dwcPath, tested);
}

bool DosRunServices::driveIsFull(char drive) {
    constexpr std::uint64_t kRoomForAFile = 4096;
    const dos::Result<std::uint64_t> free = session_.freeSpace(drive);
    // A failed query answers false, so only a known shortage counts as full: 4095 free bytes do,
    // 4096 do not.
    return free && free.value < kRoomForAFile;
}

std::size_t DosRunServices::removeEverythingIn(std::string_view directory, Where where) {
    const dos::Result<std::size_t> removed = session_.removeEverythingIn(directory);
    if (!removed) throw RunError(pathFileAccessError, where);
    return removed.value;
}

// Needs an earlier successful lockDosHome(); without the lock it removes nothing and returns an
// empty list.
std::vector<std::string> DosRunServices::removeRecordsOfDeadRuns() {
    return lock_ ? services::removeRecordsOfDeadRuns(*lock_) : std::vector<std::string>{};
}

// Repeated calls keep the lock already held, and a call after a failed attempt tries again.
bool DosRunServices::lockDosHome() {
    if (!lock_) {
        if (std::optional<dos::HomeLock> taken = takeRunLock()) lock_.emplace(std::move(*taken));
    }
    return lock_.has_value();
}

}  // namespace services
