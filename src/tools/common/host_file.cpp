/*
 * Answers questions about host files from their stat data and opens ordinary ones for reading.
 * Permission is judged by the owner write bit alone, not by what the current user may do, so the
 * answers are the same for root. The path lookups follow symbolic links and so describe the link's
 * target.
 */
#include "tools/common/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tools {

namespace fs = std::filesystem;

namespace {

FileIdentity identityFrom(const struct stat& info) { return FileIdentity{info.st_dev, info.st_ino}; }

}  // namespace

bool isReadOnlyFile(const fs::path& path) {
    struct stat info {};
    // A path that cannot be looked at gives false, not read-only.
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

bool directoryTakesNewEntries(const fs::path& directory) {
    struct stat info {};
    return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

dos::Result<int> openOrdinaryFile(const fs::path& path) {
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return dos::fromErrno(errno, dos::HostOperation::open);
    struct stat info {};
    // Checks the opened descriptor, not the path, so the answer holds for the very file that is
    // returned.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return dos::DosError::accessDenied;
    }
    // The flag was needed only for the open; the caller gets a blocking descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return identityFrom(info);
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) return std::nullopt;
    return identityFrom(info);
}

}  // namespace tools
