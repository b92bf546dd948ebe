#pragma once
// The entries of one host directory as DOS sees them: every entry under a
// valid 8.3 name (its own or its alias, collisions settled), in a fixed order.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/result.h"

namespace dos {

struct DirectoryEntry {
    std::string dosName;               // "FOO.ARC", "README", "." or ".."
    std::filesystem::path hostPath;
    bool isDirectory = false;
    bool readOnly = false;             // the host file has no owner write permission
    std::uint64_t size = 0;
    std::int64_t modified = 0;         // host modification time, seconds since the epoch
};

// Every entry of `hostDirectory` except "." and "..", with host dot-files
// hidden, under DOS names, sorted by DOS name. Two host names that fold to one
// DOS name (or whose aliases clash) are settled by the collision rule: sorted
// byte-wise, the first keeps the name, the others get a numeric tail ~2, ~3...
Result<std::vector<DirectoryEntry>> listHostDirectory(const std::filesystem::path& hostDirectory);

}  // namespace dos
