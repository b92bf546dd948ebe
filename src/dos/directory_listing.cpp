/*
 * Gives the entries of a directory their DOS names and translates between those and the stored
 * names. Names are never remembered: each call works them out afresh from the directory's full
 * list of names, so listing and lookup in either direction rest on the same assignment. Entries
 * are therefore filtered only after naming, as leaving one out earlier could change the numeric
 * tails of others.
 */
#include "dos/directory_listing.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "detail/directory_names.h"
#include "detail/host_directory_storage.h"
#include "detail/host_names.h"
#include "dos/dos_name.h"

namespace dos {

namespace fs = std::filesystem;

std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames) {
    std::vector<std::string> dosNames(hostNames.size());
    std::map<std::string, std::vector<std::size_t>> claimants;  // DOS name -> host names wanting it
    for (std::size_t i = 0; i < hostNames.size(); ++i) claimants[shortNameOf(hostNames[i])].push_back(i);

    // Each wanted name goes to its first claimant before any tail is made, so a tail cannot take a
    // name that another entry holds in its own right.
    std::set<std::string> taken;
    for (auto& [name, indices] : claimants) {
        // Indices are sorted rather than names, so that each result lands in its host name's slot.
        // Bytewise "A.TXT" comes before "a.txt" and keeps the name, whatever order the storage
        // listed them in.
        std::sort(indices.begin(), indices.end(),
                  [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
        dosNames[indices.front()] = name;
        taken.insert(name);
    }
    for (const auto& [name, indices] : claimants) {
        int number = 2;
        for (std::size_t k = 1; k < indices.size(); ++k) {
            std::string tailed;
            // The number runs on across the claimants of one name. With "A.TXT", "a.txt" and an
            // entry already holding "A~2.TXT", "a.txt" tries 2, finds it taken and gets "A~3.TXT".
            do {
                tailed = detail::withNumericTail(name, number++);
            } while (taken.count(tailed) != 0);
            taken.insert(tailed);
            dosNames[indices[k]] = tailed;
        }
    }
    return dosNames;
}

}  // namespace dos

namespace dos::detail {

std::vector<DirectoryEntry> entriesUnderDosNames(std::vector<StoredEntry> stored) {
    std::vector<std::string> names;
    names.reserve(stored.size());
    for (const StoredEntry& entry : stored) names.push_back(entry.name);
    const std::vector<std::string> dosNames = assignDosNames(names);

    std::vector<DirectoryEntry> entries;
    entries.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Skipped only now, after its name took part in the assignment; `i` still matches
        // `dosNames`.
        if (stored[i].kind == EntryKind::other) continue;
        DirectoryEntry entry;
        entry.dosName = dosNames[i];
        // Can be moved out, since the naming above worked on copies.
        entry.longName = std::move(stored[i].name);
        entry.isDirectory = stored[i].kind == EntryKind::directory;
        entry.readOnly = stored[i].readOnly;
        entry.hidden = stored[i].hidden;
        entry.size = stored[i].size;
        entry.modified = stored[i].modified;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.dosName < b.dosName; });
    return entries;
}

Result<std::vector<DirectoryEntry>> listHostDirectory(const fs::path& hostDirectory) {
    auto stored = HostDirectoryStorage(hostDirectory).list({});
    // Whatever the storage's error was, the caller sees pathNotFound.
    if (!stored) return DosError::pathNotFound;
    std::vector<DirectoryEntry> entries = entriesUnderDosNames(std::move(stored.value));
    std::erase_if(entries, [](const DirectoryEntry& entry) { return entry.hidden; });
    return entries;
}

// The comparison is exact, so `dosName` must already be in the upper-case form that the assignment
// produces. Nothing is returned both for an unknown name and for a directory that cannot be read.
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
    // The assignment keeps the input order, so the position of the host name is also that of its
    // DOS name. All names are passed, since a tail depends on the others.
    return assignDosNames(names.value)[static_cast<std::size_t>(found - names.value.begin())];
}

}  // namespace dos::detail
