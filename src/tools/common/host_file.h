#pragma once
// Host files as DOS sees them. The DOS layer's attribute rules hold for root
// too: a host entry without owner write permission is read-only, and such a
// directory takes no new entries and gives none up. The archivers ask these
// questions before they write, so that they refuse what DOS would refuse.

#include <sys/types.h>

#include <compare>
#include <filesystem>
#include <optional>

#include "dos/result.h"

namespace tools {

// True when DOS sees the host entry as read-only (it exists and has no owner
// write permission).
bool isReadOnlyFile(const std::filesystem::path& path);

// True when DOS lets a program add entries to `directory`, or remove them:
// an existing directory with owner write permission.
bool directoryTakesNewEntries(const std::filesystem::path& directory);

// Opens an ordinary host file for reading (close-on-exec), never blocking on
// a FIFO or a device: the descriptor, owned by the caller, or the DOS error
// (accessDenied for anything but an ordinary file).
dos::Result<int> openOrdinaryFile(const std::filesystem::path& path);

// Which host file a path or descriptor is, to tell whether two name the same one.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);  // nothing when it cannot be looked at
std::optional<FileIdentity> identityOf(int fd);

}  // namespace tools
