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
                                                    const StoredPath& directory, const DirectoryVersion& version) {
    auto stored = storage.names(directory);
    if (!stored) return stored.error;
    ++reads_;
    if (directories_.size() >= kMostDirectories) directories_.clear();
    directories_.insert_or_assign(key, Names{version, DirectoryNames(std::move(stored.value))});
    return &directories_.at(key);
}

Result<std::optional<std::string>> DirectoryCache::storedNameOf(const DriveStorage& storage, char drive,
                                                                const StoredPath& directory, std::string_view dosName,
                                                                std::optional<DirectoryVersion> known) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    const std::string key = keyOf(drive, directory);
    Names* names = held(key, version.value);
    if (names == nullptr) {
        if (isOwnNameAsStored(dosName) && storesExactly(storage, directory, dosName)) {
            return std::optional<std::string>(std::string(dosName));
        }
        auto read = this->read(storage, key, directory, version.value);
        if (!read) return read.error;
        names = read.value;
    }
    return names->names.storedNameOf(dosName);
}

Result<std::optional<std::string>> DirectoryCache::dosNameOf(const DriveStorage& storage, char drive,
                                                             const StoredPath& directory, std::string_view storedName) {
    auto version = storage.version(directory);
    if (!version) return version.error;
    const std::string key = keyOf(drive, directory);
    Names* names = held(key, version.value);
    if (names == nullptr) {
        if (isOwnNameAsStored(storedName) && storesExactly(storage, directory, storedName)) {
            return std::optional<std::string>(std::string(storedName));
        }
        auto read = this->read(storage, key, directory, version.value);
        if (!read) return read.error;
        names = read.value;
    }
    return names->names.dosNameOf(storedName);
}

void DirectoryCache::added(const DriveStorage& storage, char drive, const StoredPath& directory,
                           const std::string& storedName) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    if (!storedName.empty() && !storedName.starts_with(kTemporaryFilePrefix)) found->second.names.add(storedName);
    touched(storage, drive, directory);
}

void DirectoryCache::removed(const DriveStorage& storage, char drive, const StoredPath& directory,
                             const std::string& storedName) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    found->second.names.remove(storedName);
    touched(storage, drive, directory);
}

void DirectoryCache::touched(const DriveStorage& storage, char drive, const StoredPath& directory) {
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    auto version = storage.version(directory);
    if (version) {
        found->second.version = version.value;
    } else {
        directories_.erase(found);
    }
}

}  // namespace dos::detail
