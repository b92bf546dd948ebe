#include "services/dos_run_services.h"

#include <cstdio>

#include "services/archive_check.h"
#include "services/command_runner.h"
#include "services/directory_ops.h"
#include "services/run_error.h"
#include "services/run_lock.h"

namespace services {

void DosRunServices::clearScreen() {
    console_.clearScreen();
    std::fputs(dos::warningLines(session_.brokenDriveLinks(), "kavren").c_str(), stderr);
    std::fflush(stderr);
}

int DosRunServices::runCommand(std::string_view commandLine, Where where) {
    return services::runCommand(session_, commandLine, where);
}

void DosRunServices::openInput(std::string_view name, Where where) { channel_ = openTextFile(session_, name, where); }

TextReader& DosRunServices::channel(Where where) {
    // Reading a closed channel is what BASIC calls a bad file number; here it
    // can only be a fault in the program itself.
    if (!channel_) throw RunError(illegalFunctionCall, where);
    return *channel_;
}

std::string DosRunServices::readItem(Where where) { return channel(where).readItem(where); }

std::string DosRunServices::readLine(Where where) { return channel(where).readLine(where); }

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

bool DosRunServices::holdsHiddenTemporaries(std::string_view directory) {
    return services::holdsHiddenTemporaries(session_, directory);
}

std::string DosRunServices::hostFolder(std::string_view directory) { return services::hostFolder(session_, directory); }

std::optional<std::string> DosRunServices::differenceFromArc(std::string_view arcPath, std::string_view dwcPath) {
    return services::differenceFromArc(session_, arcPath, dwcPath);
}

bool DosRunServices::driveIsFull(char drive) {
    constexpr std::uint64_t kRoomForAFile = 4096;
    const dos::Result<std::uint64_t> free = session_.freeSpace(drive);
    return free && free.value < kRoomForAFile;
}

std::size_t DosRunServices::removeEverythingIn(std::string_view directory, Where where) {
    const dos::Result<std::size_t> removed = session_.removeEverythingIn(directory);
    if (!removed) throw RunError(pathFileAccessError, where);
    return removed.value;
}

std::vector<std::string> DosRunServices::removeRecordsOfDeadRuns() {
    return lock_ ? services::removeRecordsOfDeadRuns(*lock_) : std::vector<std::string>{};
}

bool DosRunServices::lockDosHome() {
    if (!lock_) {
        if (std::optional<dos::HomeLock> taken = takeRunLock()) lock_.emplace(std::move(*taken));
    }
    return lock_.has_value();
}

}  // namespace services
