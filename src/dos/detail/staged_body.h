#pragma once
// What a StagedFile is kept in: one implementation per kind of storage (a
// host temporary file beside the target, or a hidden entry inside a
// diskette image). Internal to the DOS layer.

#include <filesystem>

#include "dos/file.h"
#include "dos/staged_file.h"

namespace dos::detail {

class StagedBody {
public:
    virtual ~StagedBody() = default;  // removes the temporary unless it was placed

    virtual File& file() = 0;
    // Puts the temporary in place of the target as StagedFile::commit() says;
    // throws std::system_error.
    virtual void place(const StagedFile::Placing& placing) = 0;
    // The host descriptor and target, for the transitional calls; -1 and
    // empty for storage that is no host directory.
    virtual int descriptor() const { return -1; }
    virtual const std::filesystem::path& hostTarget() const;
};

// A host temporary file in the directory of `target`, removed on a
// terminating signal once StagedFile::removeOnTerminatingSignals() was
// called. Throws std::system_error when it cannot be made.
class HostStagedBody : public StagedBody {
public:
    explicit HostStagedBody(std::filesystem::path target);
    ~HostStagedBody() override;
    HostStagedBody(const HostStagedBody&) = delete;
    HostStagedBody& operator=(const HostStagedBody&) = delete;

    File& file() override { return file_; }
    void place(const StagedFile::Placing& placing) override;
    int descriptor() const override { return fd_; }
    const std::filesystem::path& hostTarget() const override { return target_; }
    // Where the temporary file is, until it is placed.
    const std::filesystem::path& temporary() const { return temporary_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    File file_;
    int signalSlot_ = -1;  // where the signal handler finds the temporary name
    bool placed_ = false;
};

}  // namespace dos::detail
