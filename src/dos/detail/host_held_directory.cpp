/*
 * Serves one host directory through an open descriptor. open() notes its device and inode, and
 * settle() keeps the change time and write permission of each status accepted later. version()
 * compares with that time, so a change by the layer itself is followed by versionAfterOwnChange(),
 * or the next version() has to look by path.
 */
#include "host_held_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dos/staged_file.h"
#include "host_directory_storage.h"
#include "staged_body.h"
#include "temporary_name.h"

namespace dos::detail {

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::shared_ptr<HostHeldDirectory> HostHeldDirectory::open(const std::filesystem::path& hostPath) {
    UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return nullptr;
    // Built with new because make_shared cannot reach the private constructor; stage() needs a
    // shared owner for shared_from_this().
    std::shared_ptr<HostHeldDirectory> held(new HostHeldDirectory(std::move(fd), hostPath));
    struct stat info {};
    if (!held->look(info)) return nullptr;
    held->device_ = info.st_dev;
    held->inode_ = info.st_ino;
    held->settle(info);
    return held;
}

bool HostHeldDirectory::look(struct stat& info) const { return ::fstat(fd_.get(), &info) == 0; }

DirectoryVersion HostHeldDirectory::settle(const struct stat& info) {
    settledChange_ = info.st_ctim;
    takesNewEntries_ = (info.st_mode & S_IWUSR) != 0;
    return DirectoryVersion{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                            static_cast<std::uint64_t>(info.st_ino), info.st_size <= kSmallDirectoryBytes};
}

Result<DirectoryVersion> HostHeldDirectory::version() {
    struct stat info {};
    // fstat() still succeeds on a removed directory while the descriptor is open, so a link count
    // of 0 tells the removal.
    if (!look(info) || info.st_nlink == 0) return DosError::pathNotFound;  // removed
    if (!sameTime(info.st_ctim, settledChange_)) {
        // Something changed: is it still the directory its path names?
        struct stat there {};
        // Inode numbers repeat between file systems, so the device is compared too.
        if (::stat(hostPath_.c_str(), &there) != 0 || there.st_dev != device_ || there.st_ino != inode_) {
            return DosError::pathNotFound;
        }
    }
    return settle(info);
}

std::optional<DirectoryVersion> HostHeldDirectory::versionAfterOwnChange() {
    struct stat info {};
    if (!look(info)) return std::nullopt;
    return settle(info);
}

Result<std::vector<std::string>> HostHeldDirectory::names() const {
    // dup() shares the read offset with fd_; without the rewind, a second listing would start
    // where the first one ended.
    UniqueFd listing(::dup(fd_.get()));  // the listing owns its descriptor, and reads from the start
    if (!listing) return fromErrno(errno, HostOperation::find);
    ::lseek(listing.get(), 0, SEEK_SET);
    return readHostNames(std::move(listing));
}

Result<StoredEntry> HostHeldDirectory::stat(const std::string& name) const {
    struct stat info {};
    if (::fstatat(fd_.get(), name.c_str(), &info, 0) != 0) return fromErrno(errno, HostOperation::open);
    return hostEntryOf(name, info);
}

void HostHeldDirectory::removeTemporariesOfGoneWriters() {
    // The flag is set before the removal runs, so a failed one is not tried again.
    if (std::exchange(temporariesChecked_, true)) return;
    detail::removeTemporariesOfGoneWriters(fd_.get());
}

Result<std::unique_ptr<StagedFile>> HostHeldDirectory::stage(const std::string& name, const std::string& shownPath) {
    // A body that cannot be set up throws, and the errno it carries becomes the DosError.
    try {
        return std::make_unique<StagedFile>(std::make_unique<HostStagedBody>(shared_from_this(), name, shownPath));
    } catch (const std::system_error& error) {
        return fromErrno(error.code().value(), HostOperation::create);
    }
}

}  // namespace dos::detail
