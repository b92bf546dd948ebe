#pragma once
// A file written under a hidden temporary name beside its target and put in
// place only when complete: flushed to disk, renamed over (or, when replacing
// is not allowed, next to nothing at) the target, and the directory flushed.
// Until then nothing exists under the target's name, and if anything fails
// the temporary file is removed. The temporary name is a host dot-file, which
// the DOS layer never lists, so it is never packed, listed or matched.

#include <filesystem>

#include "tools/dwc/file_io.h"

namespace dwc_tool {

class ReplacementFile {
public:
    // Creates the temporary file in the target's directory; throws
    // std::system_error when it cannot be made.
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int fd() const { return fd_.get(); }

    // Puts the file in place. With mayReplace false an entry that appeared
    // under the target's name meanwhile is left alone and commit throws.
    void commit(bool mayReplace);

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    tools::UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace dwc_tool
