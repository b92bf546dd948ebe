#pragma once
// Test support: a full disk, or a read-only one, for real. A small tmpfs
// mounted over a directory for the lifetime of the object; only root may
// mount, so a test asks mounted() and skips otherwise.

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace testing_support {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& directory, std::size_t bytes) : directory_(directory) {
        std::filesystem::create_directories(directory_);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = mount("tmpfs", directory_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Mounts it again read-only, with what it holds (a CD-ROM, a write-protected
    // medium): every write is refused, root's too. True when done.
    bool makeReadOnly() {
        return mounted_ && mount(nullptr, directory_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::filesystem::path directory_;
    bool mounted_ = false;
};

}  // namespace testing_support
