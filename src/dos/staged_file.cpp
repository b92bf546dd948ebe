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

#include "dos/session.h"
#include "detail/host_attributes.h"
#include "detail/open_file.h"
#include "detail/staged_body.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// The temporary names of the open StagedFiles, for the signal handler, which
// may only call async-signal-safe functions: no std::filesystem, no locks,
// only lock-free atomics and unlink(). A file that finds no free slot is not
// removed on a signal; a program has one or two open at a time.
struct SignalSlot {
    enum State : int { free, filling, armed };
    std::atomic<int> state{free};
    char path[PATH_MAX];
};
std::array<SignalSlot, 8> gSignalSlots;

int armSignalSlot(const fs::path& temporary) {
    for (std::size_t i = 0; i < gSignalSlots.size(); ++i) {
        int expected = SignalSlot::free;
        if (!gSignalSlots[i].state.compare_exchange_strong(expected, SignalSlot::filling)) continue;
        std::strcpy(gSignalSlots[i].path, temporary.c_str());
        gSignalSlots[i].state.store(SignalSlot::armed);
        return static_cast<int>(i);
    }
    return -1;
}

void releaseSignalSlot(int& slot) {
    if (slot >= 0) gSignalSlots[static_cast<std::size_t>(slot)].state.store(SignalSlot::free);
    slot = -1;
}

void removeStagedFilesAndDie(int signal) {
    for (SignalSlot& slot : gSignalSlots)
        if (slot.state.load() == SignalSlot::armed) unlink(slot.path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

fs::path directoryOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

fs::path temporaryNameIn(const fs::path& directory) {
    static std::atomic<unsigned> counter{0};
    return directory / (std::string(kTemporaryFilePrefix) + "staged-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp");
}

[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

void syncDirectory(const fs::path& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwErrno("cannot flush the directory " + directory.string());
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    if (!synced) throwErrno("cannot flush the directory " + directory.string());
}

// Renames without replacing anything; false when the target exists.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) throwErrno("cannot rename into " + to.string());
    // A file system without no-replace renames: a hard link refuses an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throwErrno("cannot rename into " + to.string());
    }
    unlink(from.c_str());
    return true;
}

}  // namespace

namespace detail {

const fs::path& StagedBody::hostTarget() const {
    static const fs::path none;
    return none;
}

HostStagedBody::HostStagedBody(fs::path target) : target_(std::move(target)) {
    // A file with no host path (inside a diskette image) must never land in the working directory.
    if (target_.empty()) throw std::system_error(EINVAL, std::generic_category(), "no host path to stage a file at");
    const fs::path directory = directoryOf(target_);
    // Root could create it anyway; DOS refuses, and so does every archiver.
    if (!detail::takesNewEntries(directory))
        throw std::system_error(EACCES, std::generic_category(), "cannot create files in " + directory.string());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = temporaryNameIn(directory);
        if (temporary_.native().size() >= sizeof SignalSlot::path)
            throw std::system_error(ENAMETOOLONG, std::generic_category(), "cannot create a temporary file in " + directory.string());
        fd_ = open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throwErrno("cannot create a temporary file in " + directory.string());
    file_ = File(std::make_unique<detail::HostOpenFile>(fd_, false, false));
    signalSlot_ = armSignalSlot(temporary_);
}

HostStagedBody::~HostStagedBody() {
    if (placed_) return;
    releaseSignalSlot(signalSlot_);
    if (fd_ >= 0) close(fd_);
    unlink(temporary_.c_str());
}

void HostStagedBody::place(const StagedFile::Placing& placing) {
    if (placing.modified) {
        const timespec times[2] = {{*placing.modified, 0}, {*placing.modified, 0}};
        if (futimens(fd_, times) != 0) throwErrno("cannot set the time of " + target_.string());
    }
    if (placing.durable && fsync(fd_) != 0) throwErrno("cannot write " + target_.string());
    file_ = File();
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) throwErrno("cannot write " + target_.string());
    if (placing.mayReplace) {
        if (rename(temporary_.c_str(), target_.c_str()) != 0) throwErrno("cannot rename into " + target_.string());
    } else if (!renameNoReplace(temporary_, target_)) {
        throw std::system_error(EEXIST, std::generic_category(), target_.string());
    }
    releaseSignalSlot(signalSlot_);
    placed_ = true;
    if (placing.durable) syncDirectory(directoryOf(target_));
}

}  // namespace detail

StagedFile::StagedFile(fs::path target) : body_(std::make_unique<detail::HostStagedBody>(std::move(target))) {}
StagedFile::StagedFile(std::unique_ptr<detail::StagedBody> body) : body_(std::move(body)) {}
StagedFile::~StagedFile() = default;

File& StagedFile::file() { return body_->file(); }
int StagedFile::fd() const { return body_->descriptor(); }
const fs::path& StagedFile::target() const { return body_->hostTarget(); }

void StagedFile::commit(const Placing& placing) {
    body_->place(placing);
    if (placed_) placed_();
}

void StagedFile::removeOnTerminatingSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, removeStagedFilesAndDie);
}

}  // namespace dos
