#include "directory_cache.h"

#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/vocabulary.h"

#include <time.h>

#include <vector>

namespace dos::detail {

namespace {

// A program rarely works in more directories than this; past it the cache
// starts again rather than grow without bound.
constexpr std::size_t kMostDirectories = 256;

// A DOS name that no alias and no numeric tail can be (both hold '~') and
// that only existing entries' own names can take: its case variants that
// exist, of which the byte-wise first shows under it.
bool isOwnNameAsStored(std::string_view name) {
    return name.find('~') == std::string_view::npos && keepsOwnName(name) && toUpperAscii(name) == name;
}

// Past this many letters a name has too many case variants to ask the
// storage for each (2^5 = 32 looks); its directory is read instead.
constexpr std::size_t kMostProbedLetters = 5;
// After this many looks at single entries, a directory's names are read
// once: a program that makes many files in one directory reads it once.
constexpr std::size_t kMostLooks = 64;
// A directory whose names come in one read is read rather than looked at
// more often than this for one name (a read costs about four calls).
constexpr std::size_t kMostLooksInASmallDirectory = 4;

// The case variants of an upper-case name in byte-wise order (an upper-case
// letter sorts before its lower case, so the first letter counts most);
// nothing when it has too many.
std::optional<std::vector<std::string>> caseVariantsInOrder(std::string_view upper) {
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] >= 'A' && upper[i] <= 'Z') letters.push_back(i);
    }
    if (letters.size() > kMostProbedLetters) return std::nullopt;
    std::vector<std::string> variants;
    for (std::size_t mask = 0; mask < (std::size_t{1} << letters.size()); ++mask) {
        std::string variant(upper);
        for (std::size_t k = 0; k < letters.size(); ++k) {
            if (mask & (std::size_t{1} << (letters.size() - 1 - k))) variant[letters[k]] = toLowerAscii(variant[letters[k]]);
        }
        variants.push_back(std::move(variant));
    }
    return variants;
}

// The first of `candidates` that the directory stores under exactly that
// name, or none of them; unknown (an outer nothing) when the storage cannot
// tell (an error other than a missing entry). A held directory is asked
// itself (its path may now lead to another directory).
std::optional<std::optional<std::string>> firstStored(const DriveStorage& storage, const StoredPath& directory,
                                                      const HeldDirectory* held,
                                                      const std::vector<std::string>& candidates) {
    for (const std::string& name : candidates) {
        Result<StoredEntry> entry = DosError::fileNotFound;
        if (held != nullptr) {
            entry = held->stat(name);
        } else {
            StoredPath path = directory;
            path.push_back(name);
            entry = storage.stat(path);
        }
        // A FAT image finds names without regard to case: only the exact one counts.
        if (entry && entry.value.name == name) return std::optional<std::string>(name);
        if (!entry && entry.error != DosError::fileNotFound) return std::nullopt;
    }
    return std::optional<std::string>();
}

// A directory whose time is this far behind the clock when its version is
// read cannot change without its time moving on: far more than the coarse
// clock's tick (1 to 10 ms), and than a small offset between this machine's
// clock and a file server's.
constexpr std::int64_t kSettledAfterSeconds = 2;

bool settledNow(const DirectoryVersion& version) {
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    return now.tv_sec - version.seconds > kSettledAfterSeconds;
}

}  // namespace

void DirectoryCache::keepSettled() {
    steps_.clear();
    std::erase_if(directories_, [](const auto& entry) { return !entry.second.settled; });
    std::erase_if(probes_, [](const auto& entry) { return !entry.second.settled; });
}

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
    directories_.insert_or_assign(key, Names{version, DirectoryNames(std::move(stored.value)), settledNow(version)});
    return &directories_.at(key);
}

Result<DirectoryCache::Names*> DirectoryCache::namesOf(const DriveStorage& storage, char drive,
                                                       const StoredPath& directory, const DirectoryVersion& version,
                                                       const HeldDirectory* held) {
    const std::string key = keyOf(drive, directory);
    if (Names* names = this->held(key, version)) return names;
    return read(storage, key, directory, version, held);
}

std::optional<std::optional<std::string>> DirectoryCache::probed(const DriveStorage& storage, char drive,
                                                                 const StoredPath& directory,
                                                                 const DirectoryVersion& version,
                                                                 const HeldDirectory* held, const std::string& question,
                                                                 const std::vector<std::string>& candidates) {
    const std::string key = keyOf(drive, directory);
    if (directories_.contains(key) && directories_.at(key).version == version) return std::nullopt;  // the names are there
    if (probes_.size() >= kMostDirectories && !probes_.contains(key)) probes_.clear();
    Probes& probes = probes_[key];
    if (!(probes.version == version)) {
        probes.version = version;
        probes.answers.clear();
        probes.settled = settledNow(version);
    }
    if (const auto known = probes.answers.find(question); known != probes.answers.end()) return known->second;
    if (probes.looks + candidates.size() > kMostLooks) return std::nullopt;
    if (version.small && candidates.size() > kMostLooksInASmallDirectory) return std::nullopt;
    probes.looks += candidates.size();
    const auto answer = firstStored(storage, directory, held, candidates);
    if (answer) probes.answers.emplace(question, *answer);
    return answer;
}

Result<std::optional<std::string>> DirectoryCache::storedNameOf(const DriveStorage& storage, char drive,
                                                                const StoredPath& directory, std::string_view dosName,
                                                                std::optional<DirectoryVersion> known,
                                                                const HeldDirectory* held) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    if (isOwnNameAsStored(dosName)) {
        if (const auto variants = caseVariantsInOrder(dosName)) {
            const std::string question = "S" + std::string(dosName);
            if (auto answer = probed(storage, drive, directory, version.value, held, question, *variants)) return *answer;
        }
    }
    auto names = namesOf(storage, drive, directory, version.value, held);
    if (!names) return names.error;
    return names.value->names.storedNameOf(dosName);
}

Result<std::optional<std::string>> DirectoryCache::dosNameOf(const DriveStorage& storage, char drive,
                                                             const StoredPath& directory, std::string_view storedName,
                                                             std::optional<DirectoryVersion> known,
                                                             const HeldDirectory* held) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    // An upper-case own name sorts first among its case variants: when it is
    // there, it shows under itself.
    if (isOwnNameAsStored(storedName)) {
        const std::string question = "D" + std::string(storedName);
        if (auto answer = probed(storage, drive, directory, version.value, held, question, {std::string(storedName)})) {
            return *answer;
        }
    }
    auto names = namesOf(storage, drive, directory, version.value, held);
    if (!names) return names.error;
    return names.value->names.dosNameOf(storedName);
}

Result<std::string> DirectoryCache::newFileName(const DriveStorage& storage, char drive, const StoredPath& directory,
                                                std::string_view dosName, std::optional<DirectoryVersion> known,
                                                const HeldDirectory* held) {
    Result<DirectoryVersion> version = known ? Result<DirectoryVersion>(*known) : storage.version(directory);
    if (!version) return version.error;
    auto names = namesOf(storage, drive, directory, version.value, held);
    if (!names) return names.error;
    return names.value->names.newFileName(dosName);
}

std::optional<std::string> DirectoryCache::stepInto(char drive, const StoredPath& directory,
                                                    const std::string& dosName) const {
    const auto steps = steps_.find(keyOf(drive, directory));
    if (steps == steps_.end()) return std::nullopt;
    const auto step = steps->second.find(dosName);
    if (step == steps->second.end()) return std::nullopt;
    return step->second;
}

std::optional<std::string> DirectoryCache::stepNamed(char drive, const StoredPath& directory,
                                                     const std::string& storedName) const {
    const auto steps = steps_.find(keyOf(drive, directory));
    if (steps == steps_.end()) return std::nullopt;
    for (const auto& [dosName, stored] : steps->second)
        if (stored == storedName) return dosName;
    return std::nullopt;
}

void DirectoryCache::rememberStep(char drive, const StoredPath& directory, const std::string& dosName,
                                  const std::string& storedName) {
    if (steps_.size() >= kMostDirectories) steps_.clear();
    steps_[keyOf(drive, directory)].insert_or_assign(dosName, storedName);
}

// The layer's own change may fall within the clock's tick of the version
// the answers were taken at; the count of looks stays.
void DirectoryCache::forgetProbes(char drive, const StoredPath& directory) {
    if (const auto found = probes_.find(keyOf(drive, directory)); found != probes_.end()) found->second.answers.clear();
}

void DirectoryCache::added(const DriveStorage& storage, char drive, const StoredPath& directory,
                           const std::string& storedName, HeldDirectory* held) {
    forgetProbes(drive, directory);
    steps_.erase(keyOf(drive, directory));  // a new name may take a DOS name from another
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    if (!storedName.empty() && !storedName.starts_with(kTemporaryFilePrefix)) found->second.names.add(storedName);
    touched(storage, drive, directory, held);
}

void DirectoryCache::removed(const DriveStorage& storage, char drive, const StoredPath& directory,
                             const std::string& storedName) {
    forgetProbes(drive, directory);
    steps_.erase(keyOf(drive, directory));
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    found->second.names.remove(storedName);
    touched(storage, drive, directory);
}

void DirectoryCache::touched(const DriveStorage& storage, char drive, const StoredPath& directory, HeldDirectory* held) {
    // A held directory takes the layer's own change as its new normal, cached or not.
    const std::optional<DirectoryVersion> settled = held != nullptr ? held->versionAfterOwnChange() : std::nullopt;
    forgetProbes(drive, directory);
    const auto found = directories_.find(keyOf(drive, directory));
    if (found == directories_.end()) return;
    std::optional<DirectoryVersion> version = settled;
    if (held == nullptr) {
        if (auto read = storage.version(directory)) version = read.value;
    }
    if (version) {
        found->second.version = *version;
        found->second.settled = settledNow(*version);
    } else {
        directories_.erase(found);
    }
}

}  // namespace dos::detail
