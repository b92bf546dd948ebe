// Fuzzes the naming rule on the host names of one directory, made from the
// input (split at NUL and '/', which no host name holds). Every DOS name the
// rule gives must be a valid 8.3 name in upper case and no device name, the
// names of one directory must all differ, and each must lead back to its host
// name through the directory cache, and the host name to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dos/detail/directory_cache.h"
#include "dos/directory_listing.h"
#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "fuzz_check.h"

using fuzz::require;

namespace {

using namespace dos;
using detail::StoredPath;

// A directory that holds the given names and nothing else, each found
// under exactly its name.
class NamesOnly : public detail::DriveStorage {
public:
    explicit NamesOnly(std::vector<std::string> names) : names_(std::move(names)) {}
    Result<std::vector<std::string>> names(const StoredPath&) const override { return names_; }
    Result<detail::DirectoryVersion> version(const StoredPath&) const override { return detail::DirectoryVersion{}; }
    Result<detail::StoredEntry> stat(const StoredPath& path) const override {
        if (path.size() != 1 || std::find(names_.begin(), names_.end(), path.back()) == names_.end()) {
            return DosError::fileNotFound;
        }
        return detail::StoredEntry{path.back(), detail::EntryKind::file};
    }
    Result<std::vector<detail::StoredEntry>> list(const StoredPath&) const override { return DosError::pathNotFound; }
    bool takesNewEntries(const StoredPath&) const override { return false; }
    Result<File> open(const StoredPath&, OpenMode, bool) override { return DosError::accessDenied; }
    Result<File> scratch(const StoredPath&) override { return DosError::accessDenied; }
    Result<std::unique_ptr<StagedFile>> stage(const StoredPath&, const std::string&) override { return DosError::accessDenied; }
    DosError makeDirectory(const StoredPath&) override { return DosError::accessDenied; }
    DosError removeDirectory(const StoredPath&) override { return DosError::accessDenied; }
    DosError remove(const StoredPath&) override { return DosError::accessDenied; }
    DosError rename(const StoredPath&, const StoredPath&) override { return DosError::accessDenied; }
    Result<std::uint64_t> freeBytes() const override { return std::uint64_t{0}; }
    std::optional<FileIdentity> identity(const StoredPath&) const override { return std::nullopt; }
    Result<std::size_t> countHidden(const StoredPath&, std::string_view) const override { return std::size_t{0}; }
    std::optional<std::filesystem::path> hostPath(const StoredPath&) const override { return std::nullopt; }

private:
    std::vector<std::string> names_;
};

bool isUpperCaseDosName(const std::string& name) {
    const auto folded = foldName(name);
    return folded && *folded == name && !isDeviceName(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::set<std::string> unique;
    std::string current;
    for (std::size_t i = 0; i <= size && unique.size() < 64; ++i) {
        const char c = i < size ? static_cast<char>(data[i]) : '\0';
        if (c != '\0' && c != '/') {
            current += c;
            continue;
        }
        if (!current.empty() && current != "." && current != ".." && current.size() <= 255 &&
            !current.starts_with(kTemporaryFilePrefix)) {
            unique.insert(current);
        }
        current.clear();
    }
    const std::vector<std::string> hostNames(unique.begin(), unique.end());

    for (const std::string& name : hostNames) require(isUpperCaseDosName(shortNameOf(name)));
    const std::vector<std::string> dosNames = assignDosNames(hostNames);
    require(dosNames.size() == hostNames.size());
    require(std::set<std::string>(dosNames.begin(), dosNames.end()).size() == dosNames.size());

    const NamesOnly storage(hostNames);
    detail::DirectoryCache cache;
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        require(isUpperCaseDosName(dosNames[i]));
        auto back = cache.storedNameOf(storage, 'C', {}, dosNames[i]);
        require(back && back.value && *back.value == hostNames[i]);
        auto forth = cache.dosNameOf(storage, 'C', {}, hostNames[i]);
        require(forth && forth.value && *forth.value == dosNames[i]);
    }
    return 0;
}
