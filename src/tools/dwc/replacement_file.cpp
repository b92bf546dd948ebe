/*
 * Builds a new file under a temporary name in the target's own directory and moves it to the
 * target's name in a single step. The constructor makes the temporary file, the caller writes
 * through fd(), and commit flushes the data, renames, then flushes the directory. committed_ tells
 * the destructor whether the temporary name still has to be removed.
 */
#include "tools/dwc/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "tools/common/host_file.h"

namespace dwc_tool {

namespace fs = std::filesystem;

namespace {

// The process id keeps concurrent programs apart and the counter keeps files within one process
// apart. The name stays in the target's directory because a rename cannot cross file systems.
fs::path temporaryNameBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = ".kavren-dwc-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return target.parent_path() / name;
}

void syncDirectory(const fs::path& directory) {
    tools::UniqueFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || fsync(fd.get()) != 0) tools::throwErrno("sync " + directory.string());
}

// Renames without replacing anything; false when the target exists.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // Only EINVAL and ENOSYS mean that the no-replace rename is unsupported; any other error is a
    // real failure and must not reach the link fallback.
    if (errno != EINVAL && errno != ENOSYS) tools::throwErrno("rename");
    // A file system without no-replace renames: a hard link refuses an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        tools::throwErrno("rename");
    }
    unlink(from.c_str());
    return true;
}

}  // namespace

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {
    fs::path directory = target_.parent_path();
    if (!tools::directoryTakesNewEntries(directory))
        throw std::system_error(EACCES, std::generic_category(), "cannot create files in " + directory.string());
    temporary_ = temporaryNameBeside(target_);
    fd_ = tools::UniqueFd(open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_.get() < 0) tools::throwErrno("create " + temporary_.string());
}

ReplacementFile::~ReplacementFile() {
    if (!committed_) unlink(temporary_.c_str());
}

void ReplacementFile::commit(bool mayReplace) {
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (fsync(fd_.get()) != 0) tools::throwErrno("sync " + temporary_.string());
    if (mayReplace) {
        if (rename(temporary_.c_str(), target_.c_str()) != 0) tools::throwErrno("rename to " + target_.string());
    } else if (!renameNoReplace(temporary_, target_)) {
        throw std::system_error(EEXIST, std::generic_category(), target_.string());
    }
    // Set before the directory sync: if that throws, the file is already in place and the
    // destructor has no temporary name left to remove.
    committed_ = true;
    syncDirectory(target_.parent_path());
}

}  // namespace dwc_tool
