#pragma once
// Turns DOS paths into places on the host through a run's drive table and
// current directories. Internal to the DOS layer.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/result.h"
#include "dos/session.h"
#include "shared_state.h"

namespace dos::detail {

// The longest directory path DOS keeps, in characters after "X:\".
constexpr std::size_t kMaxDirectoryPath = 63;

// A directory of a drive: its DOS names below the root and its host path.
struct DirectoryPlace {
    char drive = 'C';
    std::vector<std::string> elements;
    std::filesystem::path hostPath;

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

class PathResolver {
public:
    explicit PathResolver(const SharedState& state) : state_(state) {}

    // invalidDrive for an unmapped drive; pathNotFound when a directory of the
    // path is missing, is no directory, has a name DOS refuses, lies above the
    // root or deeper than DOS keeps.
    Result<SplitPath> split(std::string_view path) const;
    Result<ResolvedPath> resolve(std::string_view path) const;

    // The current directory of a mapped drive, looked up on the host.
    Result<DirectoryPlace> currentDirectory(char drive) const;

private:
    Result<DirectoryPlace> root(char drive) const;
    const SharedState& state_;
};

// Where a host directory lies in DOS: the drive whose root is the longest
// prefix of it, and the DOS names of the components below that root. Nothing
// when no drive holds it under names DOS can reach.
std::optional<DirectoryPlace> locateHostDirectory(const SharedState& state, const std::filesystem::path& hostDirectory);

// The host file that stands for a device: /dev/null for NUL, /dev/stdout for
// CON (the console is the standard streams); empty for the others.
std::filesystem::path deviceHostPath(std::string_view deviceName);

}  // namespace dos::detail
