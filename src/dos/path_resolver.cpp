/*
 * Takes a DOS path apart as text, then walks it from the drive's root or current directory,
 * matching one folded element at a time against the host. The walk moves a place that holds DOS
 * names and host path side by side, so both must change together. Resolving builds on the split
 * and looks up the last element, which may be missing or a device. The reverse search starts from
 * a host directory and gathers DOS names below a drive's root.
 */
#include "path_resolver.h"

#include <sys/stat.h>

#include <algorithm>

#include "ascii.h"
#include "dos/directory_listing.h"
#include "dos/dos_name.h"

namespace dos::detail {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A DOS path taken apart, before anything is looked up.
struct ParsedPath {
    char drive = 'C';
    bool absolute = false;
    std::vector<std::string_view> elements;
    bool trailingSeparator = false;
};

// The elements are views into `path`, so the text passed in must outlive the result. For example,
// "d:a\b\" gives drive D, not absolute, elements "a" and "b", and a trailing separator.
ParsedPath parse(std::string_view path, char currentDrive) {
    ParsedPath parsed;
    parsed.drive = currentDrive;
    // As DOS reads a drive: any character before the colon ("1:" is a drive
    // too, one that is never mapped).
    if (path.size() >= 2 && path[1] == ':') {
        parsed.drive = toUpperAscii(path[0]);
        path.remove_prefix(2);
    }
    if (!path.empty() && isSeparator(path.front())) {
        parsed.absolute = true;
        path.remove_prefix(1);
    }
    // The leading separator is gone by now, so "\" alone counts as absolute with no trailing
    // separator.
    if (!path.empty() && isSeparator(path.back())) {
        parsed.trailingSeparator = true;
        path.remove_suffix(1);
    }
    // `path` no longer changes here: the condition only keeps an empty path from yielding one
    // empty element, and the break ends the loop.
    for (std::size_t start = 0; !path.empty();) {
        const std::size_t end = path.find_first_of("\\/", start);
        parsed.elements.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parsed;
}

bool isDots(std::string_view element) { return element == "." || element == ".."; }

bool isHostDirectory(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Moves `place` into one directory element: ".", "..", or a name that must be
// an existing directory.
DosError enter(DirectoryPlace& place, std::string_view element) {
    if (element == ".") return DosError::none;
    if (element == "..") {
        if (place.elements.empty()) return DosError::pathNotFound;
        place.elements.pop_back();
        place.hostPath = place.hostPath.parent_path();
        return DosError::none;
    }
    const auto name = foldName(element);
    // A device name is refused before the host is searched, so a host directory that happens to be
    // called NUL is not entered.
    if (!name || isDeviceName(*name)) return DosError::pathNotFound;
    const auto host = findHostEntry(place.hostPath, *name);
    if (!host || !isHostDirectory(*host)) return DosError::pathNotFound;
    place.elements.push_back(*name);
    place.hostPath = *host;
    // The limit leaves out the leading backslash: "\WORK\SUB" is 9 characters and counts as 8. The
    // place has already moved when this fails, so callers must drop it on an error.
    if (place.directoryText().size() - 1 > kMaxDirectoryPath) return DosError::pathNotFound;
    return DosError::none;
}

}  // namespace

std::string DirectoryPlace::directoryText() const {
    std::string text;
    for (const std::string& element : elements) text += "\\" + element;
    return text.empty() ? "\\" : text;
}

std::string DirectoryPlace::dosPath() const { return std::string(1, drive) + ":" + directoryText(); }

std::string DirectoryPlace::dosPathOf(std::string_view name) const {
    std::string path = dosPath();
    // The root's path already ends in a backslash: "C:\" plus "FOO" needs none, "C:\WORK" does.
    if (!elements.empty()) path += '\\';
    return path.append(name);
}

Result<DirectoryPlace> PathResolver::root(char drive) const {
    const DriveState* entry = state_.drive(drive);
    if (entry == nullptr) return DosError::invalidDrive;
    DirectoryPlace place;
    place.drive = drive;
    place.hostPath = entry->hostRoot;
    return place;
}

Result<DirectoryPlace> PathResolver::currentDirectory(char drive) const {
    auto place = root(drive);
    if (!place) return place;
    const DriveState* entry = state_.drive(drive);
    // The recorded directory is only text, so it is walked anew on each call; one removed from the
    // host since then gives pathNotFound.
    const ParsedPath parsed = parse(entry->directory, drive);
    for (std::string_view element : parsed.elements) {
        if (enter(place.value, element) != DosError::none) return DosError::pathNotFound;
    }
    return place;
}

Result<SplitPath> PathResolver::split(std::string_view path) const {
    const ParsedPath parsed = parse(path, state_.currentDrive);
    if (state_.drive(parsed.drive) == nullptr) return DosError::invalidDrive;
    auto start = parsed.absolute ? root(parsed.drive) : currentDirectory(parsed.drive);
    if (!start) return start.error;

    SplitPath result;
    result.directory = std::move(start.value);
    std::size_t directoryCount = parsed.elements.size();
    // A final "." or ".." is walked like any other directory element, so "A\.." ends with no last
    // element, while "A\B" keeps "B" for the caller.
    if (!parsed.trailingSeparator && directoryCount != 0 && !isDots(parsed.elements.back())) {
        result.lastElement = std::string(parsed.elements.back());
        --directoryCount;
    }
    for (std::size_t i = 0; i < directoryCount; ++i) {
        if (const DosError error = enter(result.directory, parsed.elements[i]); error != DosError::none) return error;
    }
    return result;
}

Result<ResolvedPath> PathResolver::resolve(std::string_view path) const {
    auto split = this->split(path);
    if (!split) return split.error;
    const DirectoryPlace& directory = split.value.directory;

    ResolvedPath resolved;
    resolved.drive = directory.drive;
    if (!split.value.lastElement) {
        resolved.dosPath = directory.dosPath();
        resolved.hostPath = directory.hostPath;
        resolved.exists = true;
        resolved.isDirectory = true;
        return resolved;
    }
    std::string_view last = *split.value.lastElement;
    if (isDeviceName(last)) {
        if (last.back() == ':') last.remove_suffix(1);
        const auto name = foldName(last);
        resolved.deviceName = name ? name->substr(0, name->find('.')) : std::string(last);
        resolved.dosPath = resolved.deviceName;
        resolved.hostPath = deviceHostPath(resolved.deviceName);
        resolved.exists = true;
        return resolved;
    }
    const auto name = foldName(last);
    if (!name) return DosError::fileNotFound;
    resolved.dosPath = directory.dosPathOf(*name);
    const auto host = findHostEntry(directory.hostPath, *name);
    // A missing entry still gets a host path, under its folded DOS name, with `exists` left false.
    resolved.hostPath = host ? *host : directory.hostPath / *name;
    struct stat info {};
    if (host && stat(host->c_str(), &info) == 0) {
        resolved.exists = true;
        resolved.isDirectory = S_ISDIR(info.st_mode);
    }
    return resolved;
}

std::optional<DirectoryPlace> locateHostDirectory(const SharedState& state, const fs::path& hostDirectory) {
    std::vector<const DriveState*> drives;
    for (const DriveState& drive : state.drives) drives.push_back(&drive);
    // Longest root first, so with drives on /home and /home/ann the directory /home/ann/work is
    // tried under /home/ann before /home.
    std::stable_sort(drives.begin(), drives.end(), [](const DriveState* a, const DriveState* b) {
        return a->hostRoot.native().size() > b->hostRoot.native().size();
    });
    for (const DriveState* drive : drives) {
        // The comparison is on text alone; a leading ".." in the result means the directory lies
        // outside this root.
        const fs::path relative = hostDirectory.lexically_relative(drive->hostRoot);
        if (relative.empty() || *relative.begin() == "..") continue;
        DirectoryPlace place;
        place.drive = drive->letter;
        place.hostPath = drive->hostRoot;
        bool reachable = true;
        for (const fs::path& component : relative) {
            if (component == ".") continue;
            const auto name = dosNameOfHostEntry(place.hostPath, component.native());
            reachable = name.has_value();
            if (!reachable) break;
            place.elements.push_back(*name);
            place.hostPath /= component;
        }
        // A component without a DOS name, or too deep a path, rules out this drive only; a drive
        // with a shorter root may still hold the directory.
        if (reachable && place.directoryText().size() - 1 <= kMaxDirectoryPath) return place;
    }
    return std::nullopt;
}

fs::path deviceHostPath(std::string_view deviceName) {
    if (deviceName == "NUL") return "/dev/null";
    if (deviceName == "CON") return "/dev/stdout";
    return {};
}

}  // namespace dos::detail
