#include "directory_cache.h"

#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/session.h"

namespace dos::detail {

namespace {

// A program rarely works in more directories than this; past it the cache
// starts again rather than grow without bound.
constexpr std::size_t kMostDirectories = 256;

// A DOS name that no alias and no numeric tail can be (both hold '~') and
// that an entry shows under when stored under exactly these bytes: when the
// storage has that entry, it is the one (the byte-wise first of its case
// variants), without a look at the others.
bool isOwnNameAsStored(std::string_view name) {
    return name.find('~') == std::string_view::npos && keepsOwnName(name) && toUpperAscii(name) == name;
}

// True when the storage has an entry stored under exactly `name`.
bool storesExactly(const DriveStorage& storage, const StoredPath& directory, std::string_view name) {
    StoredPath path = directory;
    path.emplace_back(name);
    auto entry = storage.stat(path);
    return entry && entry.value.name == name;  // a FAT image finds names without regard to case
}

}  // namespace

std::string DirectoryCache::keyOf(char drive, const StoredPath& directory) {
    std::string key(1, drive);
    for (const std::string& name : directory) {
        key += '/';
        key += name;
    }
    return key;
}

DirectoryCache::Names* DirectoryCache::held(const std::string& key, const DirectoryVersion& version) {
    const auto found = directories_.find(key);
    return found != directories_.end() && found->second.version == version ? &found->second : nullptr;
}

Result<DirectoryCache::Names*> DirectoryCache::read(const DriveStorage& storage, const std::string& key,
                                                    const StoredPath& directory, const DirectoryVersion& version,
                                                    const HeldDirectory* held) {
    auto stored = held != nullptr ? held->names() : storage.names(directory);
    if (!stored) return stored.error;
    ++reads_;
    if (directories_.size() >= kMostDirectories) directories_.clear();
    directories_.insert_or_assign(key, Names{version, DirectoryNames(std::move(stored.value))});
    return &directories_.at(key);
}

// Null (with no error) when `name` is an entry's own name as stored and the
// directory need not be read to know it.
Result<DirectoryCache::Names*> DirectoryCache::current(const DriveStorage& storage, char drive,
                                                       const StoredPath& directory, std::string_view name,
                                                       const DirectoryVersion& version, const HeldDirectory* held) {
    const std::string key = keyOf(drive, directory);
    if (Names* names = this->held(key, version)) return names;
    if (isOwnNameAsStored(name) && storesExactly(storage, directory, name)) return static_cast<Names*>(nullptr);
    return read(storage, key, directory, version, held);
}

Result<std::optional<std::string>> DirectoryCache::storedNameOf(const DriveStorage& storage, char drive,
                                                                const StoredPath& directory, std::string_view dosName,
                                                                std::optional<DirectoryVersion> known,
                                                                const HeldDirectory* held) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    auto names = current(storage, drive, directory, dosName, version.value, held);
    if (!names) return names.error;
    if (names.value == nullptr) return std::optional<std::string>(std::string(dosName));
    return names.value->names.storedNameOf(dosName);
}

Result<std::optional<std::string>> DirectoryCache::dosNameOf(const DriveStorage& storage, char drive,
                                                             const StoredPath& directory, std::string_view storedName,
                                                             std::optional<DirectoryVersion> known,
                                                             const HeldDirectory* held) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    auto names = current(storage, drive, directory, storedName, version.value, held);
    if (!names) return names.error;
    if (names.value == nullptr) return std::optional<std::string>(std::string(storedName));
    return names.value->names.dosNameOf(storedName);
}

void DirectoryCache::added(const DriveStorage& storage, char drive, const StoredPath& directory,
                           const std::string& storedName, HeldDirectory* held) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    if (!storedName.empty() && !storedName.starts_with(kTemporaryFilePrefix)) found->second.names.add(storedName);
    touched(storage, drive, directory, held);
}

void DirectoryCache::removed(const DriveStorage& storage, char drive, const StoredPath& directory,
                             const std::string& storedName) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    found->second.names.remove(storedName);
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
