#pragma once
// Test support: a drive storage of one directory that holds the given names
// and nothing else. Its entries can be asked for one at a time, each under
// exactly its name (as a host file system keeps them); everything else is
// refused. For the directory cache's tests and fuzzing.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/detail/drive_storage.h"
#include "dos/staged_file.h"

namespace testing_support {

class NamesOnlyStorage : public dos::detail::DriveStorage {
public:
    using StoredPath = dos::detail::StoredPath;
    template <typename T>
    using Result = dos::Result<T>;

    explicit NamesOnlyStorage(std::vector<std::string> names) : names_(std::move(names)) {}
    Result<std::vector<std::string>> names(const StoredPath&) const override {
        ++listings;
        return names_;
    }
    Result<dos::detail::DirectoryVersion> version(const StoredPath&) const override { return dos::detail::DirectoryVersion{}; }
    Result<dos::detail::StoredEntry> stat(const StoredPath& path) const override {
        if (path.size() != 1 || std::find(names_.begin(), names_.end(), path.back()) == names_.end()) {
            return dos::DosError::fileNotFound;
        }
        return dos::detail::StoredEntry{path.back(), dos::detail::EntryKind::file};
    }
    Result<std::vector<dos::detail::StoredEntry>> list(const StoredPath&) const override { return dos::DosError::pathNotFound; }
    bool takesNewEntries(const StoredPath&) const override { return false; }
    Result<dos::File> open(const StoredPath&, dos::OpenMode, bool) override { return dos::DosError::accessDenied; }
    Result<dos::File> scratch(const StoredPath&) override { return dos::DosError::accessDenied; }
    Result<std::unique_ptr<dos::StagedFile>> stage(const StoredPath&, const std::string&) override {
        return dos::DosError::accessDenied;
    }
    dos::DosError makeDirectory(const StoredPath&) override { return dos::DosError::accessDenied; }
    dos::DosError removeDirectory(const StoredPath&) override { return dos::DosError::accessDenied; }
    dos::DosError remove(const StoredPath&) override { return dos::DosError::accessDenied; }
    dos::DosError rename(const StoredPath&, const StoredPath&) override { return dos::DosError::accessDenied; }
    Result<std::uint64_t> freeBytes() const override { return std::uint64_t{0}; }
    Result<std::size_t> countHidden(const StoredPath&, std::string_view) const override { return std::size_t{0}; }
    std::optional<std::filesystem::path> hostPath(const StoredPath&) const override { return std::nullopt; }

    mutable int listings = 0;  // how often the whole directory was read

private:
    std::vector<std::string> names_;
};

}  // namespace testing_support
