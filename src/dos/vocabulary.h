#pragma once
// The types every part of the DOS layer and its callers pass: which stored
// file a name is, what a path resolves to, how a file is opened, a directory
// found once and what a call names. Nothing here does anything; the layer's
// own parts include this, never the Session above them.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Which stored file an open file or a name is, to tell whether two are one.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t entry = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// What one lookup of a path tells (Session::resolve): where it is, whether
// it exists, what it is, and for an existing file or directory its DOS
// attributes, size, time and identity.
struct ResolvedPath {
    char drive = 'C';
    std::string dosPath;               // absolute and canonical: "C:\WORK\FOO.TXT", "C:\"; "NUL" for a device
    bool exists = false;
    bool isDirectory = false;
    std::string deviceName;            // "NUL", "CON", ... when the last element names a device
    bool readOnly = false;             // no owner write permission (a host entry), the read-only attribute (an image's)
    std::uint64_t size = 0;            // of a file
    std::int64_t modified = 0;         // seconds since the epoch
    std::optional<FileIdentity> identity{};  // of an existing file or directory (links followed); none for a device
};

enum class OpenMode { read, write, append };  // write creates or truncates

// What becomes of the changes a run makes to its diskette images (image
// drives, dos_home.h DriveKind): made in the image at once, or made in a
// private copy of each image that replaces it only when the run keeps them
// (Session::keepImageChanges()). Only a Session that begins a run makes
// copies; the programs that join it work on them.
enum class ImageChanges { inPlace, atRunEnd };

// How the host names of the programs' temporary files begin (staged files,
// scratch files): a dot-file, hidden from DOS, longer than any DOS name or
// member name and holding a character no DOS name holds, so that nothing an
// archive holds is ever taken for one (detail/temporary_name.h).
inline constexpr std::string_view kTemporaryFilePrefix = ".kavren+temp-";

class Session;
namespace detail {
class HeldDirectory;  // a directory held open by its storage (detail/drive_storage.h)
}

// A directory found once (Session::openDirectory) and then used for many
// names without walking its path again: a program that writes many files
// into one directory resolves it once per run. A directory of a host drive
// is held open while any copy of the Directory lives, so its calls go
// straight to it. When the directory is removed or moved (renamed itself)
// meanwhile, its calls answer pathNotFound and a staged file in it fails
// to commit; a move of a host directory above it is followed, as a host
// process's working directory follows it.
class Directory {
public:
    const std::string& dosPath() const { return dosPath_; }  // "C:\WORK"
    char drive() const { return drive_; }

private:
    friend class Session;
    char drive_ = 'C';
    std::string dosPath_;
    std::vector<std::string> elements_;  // its DOS names below the root
    std::vector<std::string> stored_;    // the names its storage keeps them under
    std::shared_ptr<detail::HeldDirectory> held_;  // null for storage that holds no directory open
};

// What a Session call names: a DOS path in any form ("C:\ARCS\FOO.ARC",
// "..\FOO"), or a single DOS name within a directory found once (no path; a
// device name is the device), or the entry stored under exactly a long name
// within a directory, also when that name is no DOS name: DOS then sees it
// under its alias (the long-file-name services of later DOS versions). A
// long name must be a safe one (dos_name.h isSafeLongName; a device name
// among them, which is never the device), else it is fileNotFound. It only
// refers to its texts and directory: pass it to a call, do not keep it.
class Named {
public:
    Named(std::string_view path) : path_(path) {}
    Named(const char* path) : path_(path) {}
    Named(const std::string& path) : path_(path) {}
    Named(const Directory& directory, std::string_view name) : directory_(&directory), name_(name) {}

    static Named longName(const Directory& directory, std::string_view longName) {
        Named named(directory, longName);
        named.long_ = true;
        return named;
    }
    // The directory as a DOS path, found for this call only.
    static Named longName(std::string_view directoryPath, std::string_view longName) {
        Named named(directoryPath);
        named.name_ = longName;
        named.long_ = true;
        return named;
    }

private:
    friend class Session;
    std::string_view path_;                 // the path, or the long name's directory as a path
    const Directory* directory_ = nullptr;  // the directory found once, when given
    std::string_view name_;                 // the DOS name or long name within the directory
    bool long_ = false;
};

}  // namespace dos
