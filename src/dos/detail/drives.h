#pragma once
// The storage behind every mapped drive of a run, and the directory cache
// over them. Internal to the DOS layer.

#include <map>
#include <memory>

#include "directory_cache.h"
#include "drive_storage.h"
#include "shared_state.h"

namespace dos::detail {

class Drives {
public:
    // One storage per drive of the table: a host directory, or a FAT image
    // for an image drive.
    explicit Drives(const SharedState& shared);

    // Makes the storages those of the table again after a drive was added
    // to it or taken from it (Session::substituteDrive): a storage whose
    // drive kept its root stays.
    void follow(const SharedState& shared);

    DriveStorage* storage(char letter) const;
    DirectoryCache& cache() const { return cache_; }

private:
    struct Storage {
        std::filesystem::path root;  // what it was made over
        std::unique_ptr<DriveStorage> storage;
    };
    std::map<char, Storage> storages_;
    mutable DirectoryCache cache_;
};

}  // namespace dos::detail
