#pragma once
// A host directory held open by its descriptor (HeldDirectory of
// drive_storage.h): the calls within it go relative to the descriptor, so no
// host path is built and no path walked per file. Internal to the DOS layer.
//
// That it is still where it was found is known from its status-change time:
// the kernel moves it when the directory is renamed or removed, and when its
// entries or permissions change. While that time stands still the directory
// stands where it was; when it moved, one look by path settles it. The
// layer's own changes move that time too, and versionAfterOwnChange() takes
// the new time as the normal one.

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "dos/unique_fd.h"
#include "drive_storage.h"

namespace dos::detail {

class HostHeldDirectory : public HeldDirectory, public std::enable_shared_from_this<HostHeldDirectory> {
public:
    // Nothing when the directory cannot be opened.
    static std::shared_ptr<HostHeldDirectory> open(const std::filesystem::path& hostPath);
    HostHeldDirectory(const HostHeldDirectory&) = delete;
    HostHeldDirectory& operator=(const HostHeldDirectory&) = delete;

    Result<DirectoryVersion> version() override;
    std::optional<DirectoryVersion> versionAfterOwnChange() override;
    bool takesNewEntries() const override { return takesNewEntries_; }
    Result<std::vector<std::string>> names() const override;
    Result<StoredEntry> stat(const std::string& name) const override;
    Result<std::unique_ptr<StagedFile>> stage(const std::string& name, const std::string& shownPath) override;

    int descriptor() const { return fd_.get(); }
    // Before the first temporary is written here: removes those whose writer
    // is gone (temporary_name.h), once while the directory is held, so that a
    // program that writes many files into one directory reads it once.
    void removeTemporariesOfGoneWriters();
    const std::filesystem::path& hostPath() const { return hostPath_; }

private:
    HostHeldDirectory(UniqueFd fd, std::filesystem::path hostPath) : fd_(std::move(fd)), hostPath_(std::move(hostPath)) {}
    // Reads the directory's status; false when it cannot (errno set).
    bool look(struct stat& info) const;
    // Takes a status as the one the directory is known to be in.
    DirectoryVersion settle(const struct stat& info);

    UniqueFd fd_;
    std::filesystem::path hostPath_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec settledChange_{};  // the status-change time at which it was last known in place
    bool takesNewEntries_ = false;
    bool temporariesChecked_ = false;
};

}  // namespace dos::detail
