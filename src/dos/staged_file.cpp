#include "dos/staged_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "detail/host_held_directory.h"
#include "detail/open_file.h"
#include "detail/staged_body.h"
#include "detail/temporary_name.h"
#include "dos/vocabulary.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// The temporaries of the open StagedFiles, for the signal handler, which may
// only call async-signal-safe functions: no std::filesystem, no locks, only
// lock-free atomics and unlinkat(). Each is kept as its directory's
// descriptor and its name there, so it is found also in a directory that
// moved. A file that finds no free slot is not removed on a signal; a
// program has one or two open at a time.
struct SignalSlot {
    enum State : int { free, filling, armed };
    std::atomic<int> state{free};
    int directory = -1;
    char name[NAME_MAX + 1];
};
std::array<SignalSlot, 8> gSignalSlots;

int armSignalSlot(int directory, const std::string& name) {
    if (name.size() >= sizeof SignalSlot::name) return -1;
    for (std::size_t i = 0; i < gSignalSlots.size(); ++i) {
        int expected = SignalSlot::free;
        if (!gSignalSlots[i].state.compare_exchange_strong(expected, SignalSlot::filling)) continue;
        gSignalSlots[i].directory = directory;
        std::strcpy(gSignalSlots[i].name, name.c_str());
        gSignalSlots[i].state.store(SignalSlot::armed);
        return static_cast<int>(i);
    }
    return -1;
}

void releaseSignalSlot(int& slot) {
    if (slot >= 0) gSignalSlots[static_cast<std::size_t>(slot)].state.store(SignalSlot::free);
    slot = -1;
}

}  // namespace

namespace detail {

void forgetInheritedStagedFiles() {
    for (SignalSlot& slot : gSignalSlots) slot.state.store(SignalSlot::free);
}

}  // namespace detail

namespace {

void removeStagedFilesAndDie(int signal) {
    for (SignalSlot& slot : gSignalSlots)
        if (slot.state.load() == SignalSlot::armed) unlinkat(slot.directory, slot.name, 0);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Renames within one directory without replacing anything; false when the
// target exists, -1 with errno set when the rename failed otherwise.
int renameNoReplace(int directory, const std::string& from, const std::string& to) {
    if (renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without no-replace renames: a hard link refuses an existing name too.
    if (linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0) return errno == EEXIST ? 0 : -1;
    unlinkat(directory, from.c_str(), 0);
    return 1;
}

}  // namespace

namespace detail {

HostStagedBody::HostStagedBody(std::shared_ptr<HostHeldDirectory> directory, std::string name, std::string shownPath)
    : directory_(std::move(directory)), name_(std::move(name)), shownPath_(std::move(shownPath)) {
    directory_->removeTemporariesOfGoneWriters();
    // A forked child that stages too may make a name its parent made: O_EXCL
    // refuses it, and it takes the next number.
    for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
        temporary_ = temporaryFileName("staged", ".tmp");
        fd_.reset(openat(directory_->descriptor(), temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd_ && errno != EEXIST) break;
    }
    if (!fd_) fail("cannot create a temporary file for");
    file_ = File(detail::HostOpenFile::borrowing(fd_.get(), false));
    signalSlot_ = armSignalSlot(directory_->descriptor(), temporary_);
}

HostStagedBody::~HostStagedBody() {
    if (placed_) return;
    fd_.reset();
    unlinkat(directory_->descriptor(), temporary_.c_str(), 0);
    releaseSignalSlot(signalSlot_);
}

fs::path HostStagedBody::temporaryPath() const { return directory_->hostPath() / temporary_; }

void HostStagedBody::fail(const std::string& what) const {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), what + " " + shownPath_);
}

void HostStagedBody::placeUnder(const std::string& name, const StagedFile::Placing& placing) {
    // Closed once: a name refused (EEXIST) may be followed by another.
    if (fd_) {
        if (placing.modified) {
            const timespec times[2] = {{*placing.modified, 0}, {*placing.modified, 0}};
            if (futimens(fd_.get(), times) != 0) fail("cannot set the time of");
        }
        if (placing.durable && fsync(fd_.get()) != 0) fail("cannot write");
        file_ = File();
        if (!fd_.close()) fail("cannot write");
    }
    // Where the directory went, the file does not follow.
    if (!directory_->version()) {
        errno = ENOENT;
        fail("cannot rename into");
    }
    const int directory = directory_->descriptor();
    if (placing.mayReplace) {
        if (renameat(directory, temporary_.c_str(), directory, name.c_str()) != 0) fail("cannot rename into");
    } else if (const int renamed = renameNoReplace(directory, temporary_, name); renamed <= 0) {
        if (renamed < 0) fail("cannot rename into");
        throw std::system_error(EEXIST, std::generic_category(), shownPath_);
    }
    releaseSignalSlot(signalSlot_);
    placed_ = true;
    if (placing.durable && fsync(directory) != 0) fail("cannot flush the directory of");
}

}  // namespace detail

StagedFile::StagedFile(std::unique_ptr<detail::StagedBody> body) : body_(std::move(body)) {}
StagedFile::~StagedFile() = default;

File& StagedFile::file() { return body_->file(); }

void StagedFile::commit(const Placing& placing) {
    body_->place(placing);
    if (placed_) placed_();
}

void StagedFile::removeOnTerminatingSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, removeStagedFilesAndDie);
}

}  // namespace dos
