#pragma once
// One destination file of COPY. A device is written as it is; any other file
// is staged through the DOS layer (dos/staged_file.h): written under a hidden
// name in its directory, and put in place by finish() only when complete, so
// until then its old content stays as it was. A target that is never
// finished leaves nothing behind.

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "dos/session.h"
#include "dos/staged_file.h"

namespace shell {

class CopyTarget {
public:
    // Check error() before writing: accessDenied, pathNotFound, ... as the DOS
    // layer refuses the file.
    CopyTarget(dos::Session& session, const std::string& dosPath);
    ~CopyTarget();
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;

    dos::DosError error() const { return error_; }
    int fd() const { return staged_ ? staged_->fd() : deviceFd_; }

    // Flushes the file to disk and puts it in place with the given time (none:
    // the time of writing); returns 0 or the errno of the failure (ENOSPC,
    // EIO, ...), after which the old file is still there.
    [[nodiscard]] int finish(std::optional<std::time_t> modified);

private:
    dos::DosError error_ = dos::DosError::none;
    std::unique_ptr<dos::StagedFile> staged_;
    int deviceFd_ = -1;
};

}  // namespace shell
