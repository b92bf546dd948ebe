/*
 * Reads a host directory afresh on each call through HostDirectoryStorage and lays the DOS naming
 * rule over what it finds, keeping nothing between calls. Both lookups name the whole directory
 * before they pick one entry, and both rely on assignDosNames answering in the order of the host
 * names it was given.
 */
#include "support/host_names.h"

#include <algorithm>

#include "dos/detail/directory_names.h"
#include "dos/detail/host_directory_storage.h"

namespace testing_support {

namespace fs = std::filesystem;

using dos::DosError;
using dos::assignDosNames;
using dos::detail::HostDirectoryStorage;

Result<std::vector<DirectoryEntry>> listHostDirectory(const fs::path& hostDirectory) {
    auto stored = HostDirectoryStorage(hostDirectory).list({});
    if (!stored) return DosError::pathNotFound;
    std::vector<DirectoryEntry> entries = dos::detail::entriesUnderDosNames(std::move(stored.value));
    std::erase_if(entries, [](const DirectoryEntry& entry) { return entry.hidden; });
    return entries;
}

std::optional<fs::path> findHostEntry(const fs::path& hostDirectory, std::string_view dosName) {
    auto names = HostDirectoryStorage(hostDirectory).names({});
    if (!names) return std::nullopt;
    const std::vector<std::string> dosNames = assignDosNames(names.value);
    for (std::size_t i = 0; i < dosNames.size(); ++i) {
        if (dosNames[i] == dosName) return hostDirectory / names.value[i];
    }
    return std::nullopt;
}

std::optional<std::string> dosNameOfHostEntry(const fs::path& hostDirectory, std::string_view hostName) {
    auto names = HostDirectoryStorage(hostDirectory).names({});
    if (!names) return std::nullopt;
    const auto found = std::find(names.value.begin(), names.value.end(), hostName);
    if (found == names.value.end()) return std::nullopt;
    // The distance from the start is the index in both lists: for the third host name it is 2, and
    // element 2 of the DOS names is the answer.
    return assignDosNames(names.value)[static_cast<std::size_t>(found - names.value.begin())];
}

}  // namespace testing_support
