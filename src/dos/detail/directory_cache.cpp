#include "directory_cache.h"

#include "dos/directory_listing.h"
#include "dos/dos_name.h"
#include "dos/session.h"

namespace dos::detail {

namespace {

// A program rarely works in more directories than this; past it the cache
// starts again rather than grow without bound.
constexpr std::size_t kMostDirectories = 256;

// The collision rule never takes a name from the first (byte-wise) of the
// host names that claim it; only the others get numeric tails, which always
// hold '~'. So only a tail needs the whole directory's assignment.
bool canBeTail(std::string_view dosName) { return dosName.find('~') != std::string_view::npos; }

}  // namespace

std::string DirectoryCache::keyOf(char drive, const StoredPath& directory) {
    std::string key(1, drive);
    for (const std::string& name : directory) {
        key += '/';
        key += name;
    }
    return key;
}

Result<DirectoryCache::Names*> DirectoryCache::current(const DriveStorage& storage, char drive,
                                                       const StoredPath& directory,
                                                       std::optional<DirectoryVersion> known, const HeldDirectory* held) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    const std::string key = keyOf(drive, directory);
    if (auto found = directories_.find(key); found != directories_.end() && found->second.version == version.value) {
        return &found->second;
    }
    auto stored = held != nullptr ? held->names() : storage.names(directory);
    if (!stored) return stored.error;
    ++reads_;
    if (directories_.size() >= kMostDirectories) directories_.clear();
    Names& names = directories_[key];
    names = Names{};
    names.version = version.value;
    for (std::string& name : stored.value) names.claims[shortNameOf(name)].insert(std::move(name));
    return &names;
}

void DirectoryCache::assign(Names& names) {
    if (names.assigned) return;
    std::vector<std::string> stored;
    for (const auto& [claim, claimants] : names.claims) stored.insert(stored.end(), claimants.begin(), claimants.end());
    const std::vector<std::string> dosNames = assignDosNames(stored);
    names.storedByDos.clear();
    names.dosByStored.clear();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        names.storedByDos[dosNames[i]] = stored[i];
        names.dosByStored[stored[i]] = dosNames[i];
    }
    names.assigned = true;
}

Result<std::optional<std::string>> DirectoryCache::storedNameOf(const DriveStorage& storage, char drive,
                                                                const StoredPath& directory, std::string_view dosName,
                                                                std::optional<DirectoryVersion> known,
                                                                const HeldDirectory* held) {
    auto names = current(storage, drive, directory, known, held);
    if (!names) return names.error;
    const auto claim = names.value->claims.find(std::string(dosName));
    if (claim != names.value->claims.end() && !claim->second.empty()) {
        return std::optional<std::string>(*claim->second.begin());
    }
    if (!canBeTail(dosName)) return std::optional<std::string>();
    assign(*names.value);
    const auto found = names.value->storedByDos.find(std::string(dosName));
    if (found == names.value->storedByDos.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
}

Result<std::optional<std::string>> DirectoryCache::dosNameOf(const DriveStorage& storage, char drive,
                                                             const StoredPath& directory, std::string_view storedName,
                                                             std::optional<DirectoryVersion> known,
                                                             const HeldDirectory* held) {
    auto names = current(storage, drive, directory, known, held);
    if (!names) return names.error;
    const std::string claim = shortNameOf(storedName);
    const auto claimants = names.value->claims.find(claim);
    if (claimants == names.value->claims.end() || !claimants->second.contains(std::string(storedName))) {
        return std::optional<std::string>();
    }
    if (*claimants->second.begin() == storedName) return std::optional<std::string>(claim);
    assign(*names.value);
    return std::optional<std::string>(names.value->dosByStored.at(std::string(storedName)));
}

void DirectoryCache::added(const DriveStorage& storage, char drive, const StoredPath& directory,
                           const std::string& storedName, HeldDirectory* held) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    if (!storedName.empty() && !storedName.starts_with(kTemporaryFilePrefix)) {
        found->second.claims[shortNameOf(storedName)].insert(storedName);
        found->second.assigned = false;
    }
    touched(storage, drive, directory, held);
}

void DirectoryCache::removed(const DriveStorage& storage, char drive, const StoredPath& directory,
                             const std::string& storedName) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    const auto claim = found->second.claims.find(shortNameOf(storedName));
    if (claim != found->second.claims.end()) {
        claim->second.erase(storedName);
        if (claim->second.empty()) found->second.claims.erase(claim);
    }
    found->second.assigned = false;
    touched(storage, drive, directory);
}

void DirectoryCache::touched(const DriveStorage& storage, char drive, const StoredPath& directory, HeldDirectory* held) {
    // A held directory takes the layer's own change as its new normal, cached or not.
    const std::optional<DirectoryVersion> settled = held != nullptr ? held->versionAfterOwnChange() : std::nullopt;
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    std::optional<DirectoryVersion> version = settled;
    if (held == nullptr) {
        if (auto read = storage.version(directory)) version = read.value;
    }
    if (version) {
        found->second.version = *version;
    } else {
        directories_.erase(found);
    }
}

}  // namespace dos::detail
