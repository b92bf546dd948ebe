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

#include "dos/file.h"
#include "dos/session.h"
#include "dos/staged_file.h"

namespace shell {

class CopyTarget {
public:
    // Check error() before writing: accessDenied, pathNotFound, ... as the DOS
    // layer refuses the file.
    CopyTarget(dos::Session& session, const std::string& dosPath);

    dos::DosError error() const { return error_; }
    dos::File& file() { return staged_ ? staged_->file() : device_; }

    // Flushes the file to disk and puts it in place with the given time (none:
    // the time of writing); nothing, or the message of the failure
    // ("Insufficient disk space", ...), after which the old file is still there.
    [[nodiscard]] std::optional<std::string> finish(std::optional<std::time_t> modified);

private:
    dos::DosError error_ = dos::DosError::none;
    std::unique_ptr<dos::StagedFile> staged_;
    dos::File device_;
};

}  // namespace shell
