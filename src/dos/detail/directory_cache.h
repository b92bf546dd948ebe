#pragma once
// The names of the directories a program works in, kept between calls so
// that resolving one name does not read its whole directory again: a program
// that writes many files into one directory reads it once. Internal to the
// DOS layer.
//
// For each directory it keeps the stored names (the storage's own, the
// programs' temporary files left out) and, worked out when asked, the DOS name of each under the
// naming rule of directory_listing.h. It stays right because:
//  - the layer's own creates, renames and deletes tell it what they changed
//    (added(), removed()), and read the directory's version afterwards;
//  - every use first compares the directory's version (a host directory's
//    modification time and identity) with the one it read, and reads the
//    names again when it moved;
//  - Session::reload(), which runs after every child process, drops it all.
// So a name that another process (or host code of this one, behind the
// layer's back) created is seen at the next use after the directory's time
// moved. It is not seen until the next reload() or the next move of that
// time when the change fell within the same tick of the file system's clock
// as the version the cache last read (the kernel's coarse clock: 1 to 10 ms),
// or landed between one of the layer's own changes and its reading of the
// version just after.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drive_storage.h"

namespace dos::detail {

class DirectoryCache {
public:
    // The stored name that shows under `dosName` (upper case 8.3) in the
    // directory, or nothing; the storage's error when the directory cannot
    // be read.
    // `known` is the directory's version when the caller has just read it;
    // `held`, the directory held open, reads its names when they are read.
    Result<std::optional<std::string>> storedNameOf(const DriveStorage& storage, char drive, const StoredPath& directory,
                                                    std::string_view dosName,
                                                    std::optional<DirectoryVersion> known = std::nullopt,
                                                    const HeldDirectory* held = nullptr);
    // The DOS name under which `storedName` shows, or nothing when it is not there.
    Result<std::optional<std::string>> dosNameOf(const DriveStorage& storage, char drive, const StoredPath& directory,
                                                 std::string_view storedName,
                                                 std::optional<DirectoryVersion> known = std::nullopt,
                                                 const HeldDirectory* held = nullptr);

    // What the layer itself changed in a directory; the directory's version
    // is read again, through `held` when the change was made through it.
    void added(const DriveStorage& storage, char drive, const StoredPath& directory, const std::string& storedName,
               HeldDirectory* held = nullptr);
    void removed(const DriveStorage& storage, char drive, const StoredPath& directory, const std::string& storedName);
    // A change the layer made that added or removed only hidden names.
    void touched(const DriveStorage& storage, char drive, const StoredPath& directory, HeldDirectory* held = nullptr);

    void clear() { directories_.clear(); }

    // How often a directory's names were read, for the tests of the cache.
    std::size_t reads() const { return reads_; }

private:
    // A name claimed by several stored names is held by the first of them;
    // the numeric tails of the others are worked out (assign()) only when a
    // tail is asked for.
    struct Names {
        DirectoryVersion version;
        std::map<std::string, std::set<std::string>> claims;  // shortNameOf(name) -> the stored names wanting it
        bool assigned = false;                                 // the maps below are up to date
        std::unordered_map<std::string, std::string> storedByDos;
        std::unordered_map<std::string, std::string> dosByStored;
    };

    Result<Names*> current(const DriveStorage& storage, char drive, const StoredPath& directory,
                           std::optional<DirectoryVersion> known, const HeldDirectory* held);
    static void assign(Names& names);
    static std::string keyOf(char drive, const StoredPath& directory);

    std::unordered_map<std::string, Names> directories_;
    std::size_t reads_ = 0;
};

}  // namespace dos::detail
