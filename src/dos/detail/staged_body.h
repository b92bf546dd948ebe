#pragma once
// What a StagedFile is kept in: one implementation per kind of storage (a
// host temporary file beside the target, or a hidden entry inside a
// diskette image). Internal to the DOS layer.

#include <filesystem>
#include <memory>
#include <string>

#include "dos/file.h"
#include "dos/staged_file.h"
#include "dos/unique_fd.h"

namespace dos::detail {

class HostHeldDirectory;

// In a forked copy of a process that becomes another program: the staged
// files it inherited are its parent's, never its own to remove on a signal.
void forgetInheritedStagedFiles();

class StagedBody {
public:
    virtual ~StagedBody() = default;  // removes the temporary unless it was placed

    virtual File& file() = 0;
    // Puts the temporary in place of the target as StagedFile::commit() says;
    // throws std::system_error, whose text names the target by its DOS path.
    virtual void place(const StagedFile::Placing& placing) = 0;
};

// A host temporary file in a held host directory, created and put in place
// relative to the directory's descriptor: no host path is walked, and should
// the directory move meanwhile, the temporary is still found and removed
// (also on a terminating signal, once StagedFile::removeOnTerminatingSignals()
// was called), and nothing is put in place in the directory's new place.
// Throws std::system_error when it cannot be made.
class HostStagedBody : public StagedBody {
public:
    // `name` is the target's name in `directory`; `shownPath` names it in errors.
    HostStagedBody(std::shared_ptr<HostHeldDirectory> directory, std::string name, std::string shownPath);
    ~HostStagedBody() override;
    HostStagedBody(const HostStagedBody&) = delete;
    HostStagedBody& operator=(const HostStagedBody&) = delete;

    File& file() override { return file_; }
    void place(const StagedFile::Placing& placing) override { placeUnder(name_, placing); }
    // The same under another name in the directory (a private image copy
    // kept beside an image that changed meanwhile).
    void placeUnder(const std::string& name, const StagedFile::Placing& placing);

    // For a private image copy, which is a staged file of the whole image:
    // its descriptor, and where it is on the host until it is placed.
    int descriptor() const { return fd_.get(); }
    std::filesystem::path temporaryPath() const;

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::shared_ptr<HostHeldDirectory> directory_;
    std::string name_;
    std::string shownPath_;
    std::string temporary_;  // its name in the directory
    UniqueFd fd_;
    File file_;
    int signalSlot_ = -1;  // where the signal handler finds the temporary
    bool placed_ = false;
};

}  // namespace dos::detail
