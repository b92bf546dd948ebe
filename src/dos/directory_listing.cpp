#include "dos/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "dos/dos_name.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// The names of a host directory's visible entries, as readdir gives them.
Result<std::vector<std::string>> readHostNames(const fs::path& hostDirectory) {
    DIR* directory = opendir(hostDirectory.c_str());
    if (directory == nullptr) return fromErrno(errno, HostOperation::find);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    closedir(directory);
    return names;
}

std::string withTail(const std::string& dosName, int number) {
    const std::size_t dot = dosName.find('.');
    const std::string base = dosName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : dosName.substr(dot);
    const std::string tail = "~" + std::to_string(number);
    return base.substr(0, 8 - tail.size()) + tail + extension;
}

// A name that no alias and no numeric tail can produce: those always hold '~'.
bool cannotBeAlias(std::string_view dosName) {
    return keepsOwnName(dosName) && dosName.find('~') == std::string_view::npos;
}

}  // namespace

std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames) {
    std::vector<std::string> dosNames(hostNames.size());
    std::map<std::string, std::vector<std::size_t>> claimants;  // DOS name -> host names wanting it
    for (std::size_t i = 0; i < hostNames.size(); ++i) claimants[shortNameOf(hostNames[i])].push_back(i);

    std::set<std::string> taken;
    for (auto& [name, indices] : claimants) {
        std::sort(indices.begin(), indices.end(),
                  [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
        dosNames[indices.front()] = name;
        taken.insert(name);
    }
    for (const auto& [name, indices] : claimants) {
        int number = 2;
        for (std::size_t k = 1; k < indices.size(); ++k) {
            std::string tailed;
            do {
                tailed = withTail(name, number++);
            } while (taken.count(tailed) != 0);
            taken.insert(tailed);
            dosNames[indices[k]] = tailed;
        }
    }
    return dosNames;
}

Result<std::vector<DirectoryEntry>> listHostDirectory(const fs::path& hostDirectory) {
    auto names = readHostNames(hostDirectory);
    if (!names) return names.error;
    const std::vector<std::string> dosNames = assignDosNames(names.value);

    std::vector<DirectoryEntry> entries;
    entries.reserve(names.value.size());
    for (std::size_t i = 0; i < names.value.size(); ++i) {
        DirectoryEntry entry;
        entry.hostPath = hostDirectory / names.value[i];
        struct stat info {};
        if (stat(entry.hostPath.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;
        entry.dosName = dosNames[i];
        entry.isDirectory = S_ISDIR(info.st_mode);
        entry.readOnly = (info.st_mode & S_IWUSR) == 0;
        entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
        entry.modified = static_cast<std::int64_t>(info.st_mtime);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.dosName < b.dosName; });
    return entries;
}

std::optional<fs::path> findHostEntry(const fs::path& hostDirectory, std::string_view dosName) {
    if (cannotBeAlias(dosName)) {
        // Upper case sorts first byte-wise, so an exact upper-case host name
        // keeps its name against every case variant of it.
        fs::path exact = hostDirectory / std::string(dosName);
        struct stat info {};
        if (lstat(exact.c_str(), &info) == 0) return exact;
    }
    auto names = readHostNames(hostDirectory);
    if (!names) return std::nullopt;
    const std::vector<std::string> dosNames = assignDosNames(names.value);
    for (std::size_t i = 0; i < dosNames.size(); ++i) {
        if (dosNames[i] == dosName) return hostDirectory / names.value[i];
    }
    return std::nullopt;
}

std::optional<std::string> dosNameOfHostEntry(const fs::path& hostDirectory, std::string_view hostName) {
    auto names = readHostNames(hostDirectory);
    if (!names) return std::nullopt;
    const auto found = std::find(names.value.begin(), names.value.end(), hostName);
    if (found == names.value.end()) return std::nullopt;
    return assignDosNames(names.value)[static_cast<std::size_t>(found - names.value.begin())];
}

}  // namespace dos
