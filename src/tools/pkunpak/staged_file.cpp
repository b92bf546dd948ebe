/*
 * Writes a member to a temporary file and renames it into place on commit; without a commit the
 * destructor removes it. The path is also kept in a global buffer for the signal handler. There is
 * one such buffer, so only one StagedFile may be open at a time.
 */
#include "tools/pkunpak/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <system_error>

namespace pkunpak {

namespace {

// The open temporary file's path, for the signal handler (which may only
// call async-signal-safe functions, so no std::filesystem there).
char gPendingPath[4096];
// True while gPendingPath names a file to remove. It is set only after the path is copied, so the
// handler never reads a half-written path.
std::atomic<bool> gPending{false};

void removePendingAndDie(int signal) {
    if (gPending.load()) unlink(gPendingPath);
    // Restoring the default action and raising the signal again ends the process by that signal,
    // which is what its parent then sees.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

StagedFile::StagedFile(const std::filesystem::path& directory) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = directory / (".pkunpak-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp");
        // Leaves room for the terminating null, which the strcpy below depends on: 4095 bytes fit,
        // 4096 are refused.
        if (temporary_.native().size() >= sizeof gPendingPath) throw std::system_error(ENAMETOOLONG, std::generic_category(), "temporary file");
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another attempt with the next counter value.
        if (fd_ < 0 && errno != EEXIST) fail("cannot create a temporary file in " + directory.string());
    }
    if (fd_ < 0) fail("cannot create a temporary file in " + directory.string());
    std::strcpy(gPendingPath, temporary_.c_str());
    gPending.store(true);
}

StagedFile::~StagedFile() {
    if (committed_) return;
    gPending.store(false);
    if (fd_ >= 0) close(fd_);
    unlink(temporary_.c_str());
}

void StagedFile::commit(const std::filesystem::path& target, std::optional<std::time_t> modified) {
    if (modified) {
        timespec times[2] = {{*modified, 0}, {*modified, 0}};
        if (futimens(fd_, times) != 0) fail("cannot set the time of " + target.string());
    }
    int fd = fd_;
    // Cleared before closing, so that a failure here does not make the destructor close the same
    // descriptor twice.
    fd_ = -1;
    // close can report a write error that came late, so it is checked before the rename replaces
    // the target.
    if (close(fd) != 0) fail("cannot write " + target.string());
    if (rename(temporary_.c_str(), target.c_str()) != 0) fail("cannot rename into " + target.string());
    gPending.store(false);
    committed_ = true;
}

void StagedFile::removeOnTerminatingSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, removePendingAndDie);
}

}  // namespace pkunpak
