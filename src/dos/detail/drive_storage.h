#pragma once
// Where a drive's directories and files are kept. Everything above this
// interface (path resolution, the naming rule and its aliases, DOS errors of
// the Session calls, devices) is the same for every drive; below it, one
// implementation per kind of storage: a host directory
// (host_directory_storage.h) and a FAT image through dos/fat
// (image_storage.h), which implements every call from FatVolume (paths as
// element vectors, names as stored, DosError results).
// Internal to the DOS layer.
//
// How a FAT image drive fills the calls that have no FatVolume call of the
// same name is written in image_storage.h.
//
// Paths are the names as stored, from the drive's root: {} is the root,
// {"WORK", "a.txt"} a file in WORK. The storage applies no naming rule; it
// applies the DOS attribute rules (a read-only entry, a directory that takes
// no new entries) itself, so that the answers are the same for root.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/file.h"
#include "dos/result.h"
#include "dos/vocabulary.h"

namespace dos {
class StagedFile;
}

namespace dos::detail {

using StoredPath = std::vector<std::string>;

enum class EntryKind { file, directory, other };  // other: a socket, a device node, a broken link

struct StoredEntry {
    std::string name;  // as stored
    EntryKind kind = EntryKind::other;
    bool hidden = false;  // DOS's hidden attribute: a host dot-file
    bool readOnly = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
    std::optional<FileIdentity> identity{};  // which stored file it is (links followed)
};

// Changes whenever the directory's set of names changes (a host directory's
// modification time and identity; an image's change counter).
struct DirectoryVersion {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::uint64_t identity = 0;
    // The directory's names come in one read (a host directory of at most
    // kSmallDirectoryBytes): reading them costs less than a few looks.
    bool small = false;
    bool operator==(const DirectoryVersion&) const = default;
};

// One block of a disk file system's directory; a couple of hundred names on tmpfs.
constexpr std::int64_t kSmallDirectoryBytes = 4096;

// A directory held open for a dos::Directory (Session::openDirectory), so
// that the calls within it neither find it by its path again nor build host
// paths: what makes writing many files into one directory cheap. Storage
// that can hold a directory open gives one (a host directory); the others
// give none, and the calls then go by path.
class HeldDirectory {
public:
    virtual ~HeldDirectory() = default;

    // The directory's version, once it is checked to be where it was found:
    // pathNotFound when it was removed, or moved (renamed itself; a move of
    // a directory above it is followed, as a process's working directory is).
    virtual Result<DirectoryVersion> version() = 0;
    // Its version after a change the layer itself just made in it, taken as
    // the new normal; nothing when it cannot be read.
    virtual std::optional<DirectoryVersion> versionAfterOwnChange() = 0;
    // As DriveStorage::takesNewEntries(), when version() last looked.
    virtual bool takesNewEntries() const = 0;
    // DriveStorage::names(), stat() and stage() of it and of the entry `name` within it.
    virtual Result<std::vector<std::string>> names() const = 0;
    virtual Result<StoredEntry> stat(const std::string& name) const = 0;
    virtual Result<std::unique_ptr<StagedFile>> stage(const std::string& name, const std::string& shownPath) = 0;
};

class DriveStorage {
public:
    virtual ~DriveStorage() = default;

    // The one lookup of an entry: whether it exists, what it is, its
    // attributes and identity. fileNotFound when missing (pathNotFound when a
    // directory on the way is).
    virtual Result<StoredEntry> stat(const StoredPath& path) const = 0;
    // Every name of a directory but "." and ".." and the programs' own
    // temporary files (kTemporaryFilePrefix), unsorted; pathNotFound when it
    // is missing or no directory.
    virtual Result<std::vector<std::string>> names(const StoredPath& directory) const = 0;
    // The same names, each with what stat() tells (kind other when it cannot).
    virtual Result<std::vector<StoredEntry>> list(const StoredPath& directory) const = 0;
    virtual Result<DirectoryVersion> version(const StoredPath& directory) const = 0;
    // True when the directory exists and DOS lets a program add entries to
    // it or remove them.
    virtual bool takesNewEntries(const StoredPath& directory) const = 0;

    // Opens an existing ordinary file, or creates a new one (`create`, which
    // refuses an existing name): accessDenied for anything but an ordinary file.
    virtual Result<File> open(const StoredPath& path, OpenMode mode, bool create) = 0;
    // A file with no name in `directory`, gone when closed.
    virtual Result<File> scratch(const StoredPath& directory) = 0;
    // A new content for `path`, written under a hidden name beside it;
    // `shownPath`, its DOS path, is what the StagedFile's errors name.
    virtual Result<std::unique_ptr<StagedFile>> stage(const StoredPath& path, const std::string& shownPath) = 0;
    // The directory held open (see HeldDirectory); nothing when this storage
    // holds none or the directory cannot be opened.
    virtual std::shared_ptr<HeldDirectory> hold(const StoredPath&) { return nullptr; }

    virtual DosError makeDirectory(const StoredPath& path) = 0;
    virtual DosError removeDirectory(const StoredPath& path) = 0;
    virtual DosError remove(const StoredPath& path) = 0;
    // Never replaces an existing entry (accessDenied).
    virtual DosError rename(const StoredPath& from, const StoredPath& to) = 0;

    virtual Result<std::uint64_t> freeBytes() const = 0;
    // The volume label as stored (11 bytes, blanks included); nothing for
    // storage that has none (a host directory).
    virtual std::optional<std::string> volumeLabel() const { return std::nullopt; }
    // How many hidden entries of a directory begin with `prefix`.
    virtual Result<std::size_t> countHidden(const StoredPath& directory, std::string_view prefix) const = 0;

    // Where a path is on the host, for the working directory of a program
    // started there and for a message that sends the user there; nothing for
    // storage that is no host directory.
    virtual std::optional<std::filesystem::path> hostPath(const StoredPath& path) const = 0;
};

}  // namespace dos::detail
