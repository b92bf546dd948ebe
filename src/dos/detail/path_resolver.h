#pragma once
// Turns DOS paths into places in a drive's storage through a run's drive
// table and current directories. Internal to the DOS layer.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/result.h"
#include "dos/vocabulary.h"
#include "drive_storage.h"
#include "drives.h"
#include "shared_state.h"

namespace dos::detail {

// The longest directory path DOS keeps, in characters after "X:\".
constexpr std::size_t kMaxDirectoryPath = 63;

// A directory of a drive: its DOS names below the root and the names its
// storage keeps them under.
struct DirectoryPlace {
    char drive = 'C';
    std::vector<std::string> elements;
    StoredPath stored;
    // The directory's version as read while it was entered, so that the
    // directory cache need not read it again at once; nothing when unknown.
    std::optional<DirectoryVersion> version;
    // The directory held open, when it was reached through a dos::Directory
    // of storage that holds directories: calls within it go through it.
    std::shared_ptr<HeldDirectory> held;

    std::string directoryText() const;  // "\" or "\WORK\SUB"
    std::string dosPath() const;        // "C:\" or "C:\WORK\SUB"
    std::string dosPathOf(std::string_view name) const;  // "C:\WORK\NAME"
};

// A path split before its last element: the directory that holds it (which
// exists) and the last element as written, or nothing when the path names a
// directory itself ("C:", "\", "..", "A\").
struct SplitPath {
    DirectoryPlace directory;
    std::optional<std::string> lastElement;
};

// A resolved path with where it is kept.
struct Location {
    ResolvedPath resolved;
    DirectoryPlace parent;          // the directory that holds it (itself for a drive's root)
    StoredPath stored;              // the entry itself: an existing one's stored name, else its DOS name
    StoredEntry entry;              // what the storage tells of it, when entryRead
    bool entryRead = false;         // an existing entry looked at (a directory only entered is not)
    DriveStorage* storage = nullptr;  // null for a device
    bool unclaimedDosName = false;  // named by a DOS name that no entry shows under (not by a long
                                    // name), which `stored` ends in: see forNewFile()

    bool isRoot() const { return stored.empty(); }
    const std::string& storedName() const { return stored.back(); }
};

class PathResolver {
public:
    PathResolver(const SharedState& state, const Drives& drives) : state_(state), drives_(drives) {}

    // invalidDrive for an unmapped drive; pathNotFound when a directory of the
    // path is missing, is no directory, has a name DOS refuses, lies above the
    // root or deeper than DOS keeps.
    Result<SplitPath> split(std::string_view path) const;
    Result<Location> locate(std::string_view path) const;
    // The single DOS name `name` (no path) in a directory reached before:
    // a device, or the entry it names, which need not exist.
    Result<Location> locateName(const DirectoryPlace& directory, std::string_view name) const;
    // The entry `storedName` of a directory reached by split(): exists or not.
    // `absent`: the directory cache, just checked, holds no such name, which
    // a held directory then takes as the answer without asking its storage.
    Location locateIn(const DirectoryPlace& directory, const std::string& storedName, std::string dosName,
                      bool absent = false) const;

    // Where a new file goes that is to be made at `location`: for a name
    // that does not exist and was given as a DOS name (unclaimedDosName), on a drive over a host
    // directory, the stored name the rule for new files of
    // directory_listing.h gives it ("My Stuff.dwc" for MY_S~PLG.DWC beside
    // "My Stuff.arc"); otherwise `location` as it is. A new directory, a
    // long name and any name on an image drive are made as given.
    Location forNewFile(Location location) const;

    // The current directory of a mapped drive, looked up in its storage.
    Result<DirectoryPlace> currentDirectory(char drive) const;

    DriveStorage& storage(char drive) const { return *drives_.storage(drive); }
    DirectoryCache& cache() const { return drives_.cache(); }
    const Drives& drives() const { return drives_; }

private:
    Result<DirectoryPlace> root(char drive) const;
    DosError enter(DirectoryPlace& place, std::string_view element, bool remembered, bool& unlooked) const;
    DosError walk(DirectoryPlace& place, const std::vector<std::string_view>& elements) const;
    const SharedState& state_;
    const Drives& drives_;
};

// Where a host directory lies in DOS: the drive whose root is the longest
// prefix of it, and the DOS names of the components below that root. Nothing
// when no drive holds it under names DOS can reach.
std::optional<DirectoryPlace> locateHostDirectory(const SharedState& state, const Drives& drives,
                                                  const std::filesystem::path& hostDirectory);

}  // namespace dos::detail
