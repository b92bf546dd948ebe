#pragma once
// A drive over a host directory: the one place where the DOS layer calls the
// host file system for a drive's files. Internal to the DOS layer.
//
// DOS attributes from host permissions, the same for root: an entry without
// owner write permission is read-only, and such a directory takes no new
// entries and gives none up. Only ordinary files are opened (never a FIFO or
// a device node, and without blocking on one), and symbolic links are
// followed except by the staged file, which replaces a link of its name.

#include "dos/unique_fd.h"
#include "drive_storage.h"

struct stat;

namespace dos::detail {

class HostDirectoryStorage : public DriveStorage {
public:
    explicit HostDirectoryStorage(std::filesystem::path root) : root_(std::move(root)) {}

    Result<StoredEntry> stat(const StoredPath& path) const override;
    Result<std::vector<std::string>> names(const StoredPath& directory) const override;
    Result<std::vector<StoredEntry>> list(const StoredPath& directory) const override;
    Result<DirectoryVersion> version(const StoredPath& directory) const override;
    bool takesNewEntries(const StoredPath& directory) const override;

    Result<File> open(const StoredPath& path, OpenMode mode, bool create) override;
    Result<File> scratch(const StoredPath& directory) override;
    Result<std::unique_ptr<StagedFile>> stage(const StoredPath& path, const std::string& shownPath) override;
    std::shared_ptr<HeldDirectory> hold(const StoredPath& directory) override;

    DosError makeDirectory(const StoredPath& path) override;
    DosError removeDirectory(const StoredPath& path) override;
    DosError remove(const StoredPath& path) override;
    DosError rename(const StoredPath& from, const StoredPath& to) override;

    Result<std::uint64_t> freeBytes() const override;
    Result<std::size_t> countHidden(const StoredPath& directory, std::string_view prefix) const override;
    std::optional<std::filesystem::path> hostPath(const StoredPath& path) const override { return at(path); }

private:
    std::filesystem::path at(const StoredPath& path) const;
    std::string hostPathText(const StoredPath& path) const;  // the same as text
    std::filesystem::path root_;
};

// The names of the host directory open as `fd`, which this takes (and
// closes), as DriveStorage::names() gives them.
Result<std::vector<std::string>> readHostNames(UniqueFd fd);

// What a host entry's status tells DOS of it.
StoredEntry hostEntryOf(std::string name, const struct stat& info);

// A file with no name in a host directory, gone when closed (O_TMPFILE;
// where the file system lacks it, a hidden name removed at once).
Result<File> anonymousHostFile(const std::filesystem::path& directory);

// The host directory for temporary files: $TMPDIR when it is absolute, else /tmp.
std::filesystem::path hostTemporaryDirectory();

}  // namespace dos::detail
