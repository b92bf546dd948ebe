/*
 * Gives the entries of one directory their DOS names and builds the sorted listing from them.
 * Naming runs over the whole directory at once, because a collision can only be settled when all
 * claimants are known; each result is matched to its entry by index.
 */
#include "dos/directory_listing.h"

#include <algorithm>
#include <map>
#include <set>

#include "detail/directory_names.h"
#include "dos/dos_name.h"

namespace dos {

std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames) {
    std::vector<std::string> dosNames(hostNames.size());
    std::map<std::string, std::vector<std::size_t>> claimants;  // DOS name -> host names wanting it
    for (std::size_t i = 0; i < hostNames.size(); ++i) claimants[shortNameOf(hostNames[i])].push_back(i);

    std::set<std::string> taken;
    // Every plain name is taken in this pass before any tail is tried, so a tailed name cannot
    // displace an entry that has it as its own.
    for (auto& [name, indices] : claimants) {
        std::sort(indices.begin(), indices.end(),
                  [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
        dosNames[indices.front()] = name;
        taken.insert(name);
    }
    // For "a.txt", "A.TXT" and "a~2.txt", "A.TXT" sorts first and keeps A.TXT; A~2.TXT is already
    // taken, so "a.txt" becomes A~3.TXT.
    for (const auto& [name, indices] : claimants) {
        int number = 2;
        for (std::size_t k = 1; k < indices.size(); ++k) {
            std::string tailed;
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
    // Copied, not moved: the stored entries still need their names for longName below.
    for (const StoredEntry& entry : stored) names.push_back(entry.name);
    const std::vector<std::string> dosNames = assignDosNames(names);

    std::vector<DirectoryEntry> entries;
    entries.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Skipped only after naming, so such an entry still holds its DOS name and the others'
        // names do not depend on it.
        if (stored[i].kind == EntryKind::other) continue;
        entries.push_back(entryUnderDosName(std::move(stored[i]), dosNames[i]));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.dosName < b.dosName; });
    return entries;
}

DirectoryEntry entryUnderDosName(StoredEntry stored, std::string dosName) {
    DirectoryEntry entry;
    entry.dosName = std::move(dosName);
    entry.longName = std::move(stored.name);
    entry.isDirectory = stored.kind == EntryKind::directory;
    entry.readOnly = stored.readOnly;
    entry.hidden = stored.hidden;
    entry.size = stored.size;
    entry.modified = stored.modified;
    return entry;
}

}  // namespace dos::detail
