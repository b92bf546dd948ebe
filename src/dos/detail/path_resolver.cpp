/*
 * Turns the text of a DOS path into a place in a drive's storage. The text is cut into elements,
 * the directories are entered one by one from the root or the drive's current directory, and the
 * last element is then looked up as a device or an entry. Steps remembered by the directory cache
 * save reading directories again, but a place reached by them is checked before it is used. A
 * place keeps its DOS names and stored names in step, one of each per level, so both lists must
 * grow and shrink together. The way back, from a host directory to its DOS names, is found here
 * too.
 */
#include "path_resolver.h"

#include <algorithm>

#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/dos_path_text.h"

namespace dos::detail {

namespace fs = std::filesystem;

namespace {

// A DOS path taken apart, before anything is looked up.
struct ParsedPath {
    char drive = 'C';
    bool absolute = false;
    // Views into the text given to parse(), which must outlive them.
    std::vector<std::string_view> elements;
    bool trailingSeparator = false;
};

// "a:\WORK\X" gives drive A, absolute, and the elements "WORK" and "X". Nothing is folded or
// refused here; a doubled separator inside the path leaves an empty element.
ParsedPath parse(std::string_view path, char currentDrive) {
    ParsedPath parsed;
    parsed.drive = currentDrive;
    // As DOS reads a drive: any character before the colon ("1:" is a drive
    // too, one that is never mapped).
    if (path.size() >= 2 && path[1] == ':') {
        parsed.drive = toUpperAscii(path[0]);
        path.remove_prefix(2);
    }
    if (!path.empty() && isPathSeparator(path.front())) {
        parsed.absolute = true;
        path.remove_prefix(1);
    }
    // The leading separator is gone by now, so "\" alone is the root and has no trailing one. A
    // single separator is taken off: a second one at the end leaves an empty last element.
    if (!path.empty() && isPathSeparator(path.back())) {
        parsed.trailingSeparator = true;
        path.remove_suffix(1);
    }
    // An empty rest, as of "C:" or "\", skips the loop and yields no elements, where a plain split
    // would yield one empty element.
    for (std::size_t start = 0; !path.empty();) {
        const std::size_t end = path.find_first_of("\\/", start);
        parsed.elements.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parsed;
}

bool isDots(std::string_view element) { return element == "." || element == ".."; }

StoredPath inside(const StoredPath& directory, const std::string& name) {
    StoredPath path = directory;
    path.push_back(name);
    return path;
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
    // The root's path already ends in a separator: "C:\" and "NAME" give "C:\NAME", not a doubled
    // one.
    if (!elements.empty()) path += '\\';
    return path.append(name);
}

Result<DirectoryPlace> PathResolver::root(char drive) const {
    // storage(char) dereferences the drive's storage without a check, so a place must start from a
    // drive that has passed this test.
    if (state_.drive(drive) == nullptr || drives_.storage(drive) == nullptr) return DosError::invalidDrive;
    DirectoryPlace place;
    place.drive = drive;
    return place;
}

// Moves `place` into one directory element: ".", "..", or a name that must be
// an existing directory. A step taken before (the directory cache's) is taken
// again without a look at the directory it leads to: `unlooked` says so.
DosError PathResolver::enter(DirectoryPlace& place, std::string_view element, bool remembered, bool& unlooked) const {
    if (element == ".") return DosError::none;
    if (element == "..") {
        // Going above the root is an error; the place does not just stay at the root.
        if (place.elements.empty()) return DosError::pathNotFound;
        place.elements.pop_back();
        place.stored.pop_back();
        // The version belonged to the directory just left and would be wrong for its parent.
        place.version.reset();
        return DosError::none;
    }
    const auto name = foldName(element);
    if (!name || isDeviceName(*name)) return DosError::pathNotFound;
    // In the second walk `remembered` is false, so the name is looked up in the storage even when
    // the cache knows the step.
    std::optional<std::string> known = remembered ? cache().stepInto(place.drive, place.stored, *name) : std::nullopt;
    if (known) {
        place.version.reset();
        unlooked = true;
    } else {
        const DriveStorage& drive = storage(place.drive);
        // Passes on the version read when this directory was entered, so that the cache need not
        // fetch it again to judge its names.
        auto stored = cache().storedNameOf(drive, place.drive, place.stored, *name, place.version);
        if (!stored || !stored.value) return DosError::pathNotFound;
        // The version of a directory is read only of a directory: it tells both.
        auto version = drive.version(inside(place.stored, *stored.value));
        if (!version) return DosError::pathNotFound;
        cache().rememberStep(place.drive, place.stored, *name, *stored.value);
        known = std::move(stored.value);
        place.version = version.value;
        // Reading this directory went through the ones above it, which shows that they are still
        // there. Remembered steps taken earlier need no further check.
        unlooked = false;
    }
    place.elements.push_back(*name);
    place.stored.push_back(std::move(*known));
    // The leading separator does not count: "\WORK\SUB" is 9 characters long and counts as 8. The
    // test comes after each name, so a path that goes too deep fails even if a later ".." would
    // bring it back.
    if (place.directoryText().size() - 1 > kMaxDirectoryPath) return DosError::pathNotFound;
    return DosError::none;
}

// Enters `elements` one after the other. When remembered steps led to the
// directory reached, it is looked at: gone, the walk is made again by looking
// at every directory, which tells where the path breaks off.
DosError PathResolver::walk(DirectoryPlace& place, const std::vector<std::string_view>& elements) const {
    // enter() changes the place as it goes, so the second walk needs the untouched start.
    const DirectoryPlace start = place;
    for (const bool remembered : {true, false}) {
        bool unlooked = false;
        DosError error = DosError::none;
        for (std::size_t i = 0; i < elements.size() && error == DosError::none; ++i) {
            error = enter(place, elements[i], remembered, unlooked);
        }
        // Nothing is left to check when the walk failed or when its last named step read the
        // storage.
        if (error != DosError::none || !unlooked) return error;
        // One read does two things: it proves that the directory is still there and gives the
        // version that the remembered step left out.
        if (auto version = storage(place.drive).version(place.stored)) {
            place.version = version.value;
            return DosError::none;
        }
        cache().forgetSteps();
        place = start;
    }
    return DosError::pathNotFound;  // not reached: the second walk takes no remembered step
}

Result<DirectoryPlace> PathResolver::currentDirectory(char drive) const {
    auto place = root(drive);
    if (!place) return place;
    const ParsedPath parsed = parse(state_.drive(drive)->directory, drive);
    // The directory may have gone since it was made current, so its path is walked anew and a
    // failure is reported as pathNotFound.
    if (walk(place.value, parsed.elements) != DosError::none) return DosError::pathNotFound;
    return place;
}

Result<SplitPath> PathResolver::split(std::string_view path) const {
    ParsedPath parsed = parse(path, state_.currentDrive);
    if (state_.drive(parsed.drive) == nullptr) return DosError::invalidDrive;
    // A relative path starts in the current directory of the drive it names: "A:X" is looked up
    // from that of A, whichever drive is current.
    auto start = parsed.absolute ? root(parsed.drive) : currentDirectory(parsed.drive);
    if (!start) return start.error;

    SplitPath result;
    result.directory = std::move(start.value);
    // "A\B" enters A and keeps "B" as the last element. "A\B\" and "A\.." can only mean
    // directories, so their elements are all entered and no last element is left.
    if (!parsed.trailingSeparator && !parsed.elements.empty() && !isDots(parsed.elements.back())) {
        result.lastElement = std::string(parsed.elements.back());
        parsed.elements.pop_back();
    }
    if (const DosError error = walk(result.directory, parsed.elements); error != DosError::none) return error;
    return result;
}

// `storedName` is what the storage is asked for, while `dosName` only goes into the path shown to
// DOS code.
Location PathResolver::locateIn(const DirectoryPlace& directory, const std::string& storedName, std::string dosName,
                                bool absent) const {
    Location location;
    location.storage = &storage(directory.drive);
    location.parent = directory;
    location.stored = inside(directory.stored, storedName);
    location.resolved.drive = directory.drive;
    location.resolved.dosPath = directory.dosPathOf(dosName);
    // `absent` counts only with a held directory; without one the storage is still asked.
    if (directory.held && absent) return location;
    // A failed look, whatever its error, leaves the location as one that does not exist; no error
    // is passed on.
    if (auto entry = directory.held ? directory.held->stat(storedName) : location.storage->stat(location.stored)) {
        location.entry = std::move(entry.value);
        location.entryRead = true;
        location.resolved.exists = true;
        location.resolved.isDirectory = location.entry.kind == EntryKind::directory;
    }
    return location;
}

Result<Location> PathResolver::locate(std::string_view path) const {
    auto split = this->split(path);
    if (!split) return split.error;
    const DirectoryPlace& directory = split.value.directory;

    // The path names a directory that split() has just entered, so it exists and is not looked at
    // again. `entryRead` stays false, and of `entry` only the kind is filled in.
    if (!split.value.lastElement) {
        Location location;
        location.storage = &storage(directory.drive);
        location.parent = directory;
        // "C:\WORK\SUB" gets the parent "C:\WORK", whose version was not kept. The root has
        // nothing above it and stays its own parent.
        if (!directory.stored.empty()) {
            location.parent.stored.pop_back();
            location.parent.elements.pop_back();
            location.parent.version.reset();
        }
        location.stored = directory.stored;
        location.entry.kind = EntryKind::directory;
        location.resolved.drive = directory.drive;
        location.resolved.dosPath = directory.dosPath();
        location.resolved.exists = true;
        location.resolved.isDirectory = true;
        return location;
    }
    return locateName(directory, *split.value.lastElement);
}

Result<Location> PathResolver::locateName(const DirectoryPlace& directory, std::string_view last) const {
    // A single name is required here. An empty one can come from locate() too, when a path ends in
    // two separators.
    if (last.empty() || last.find_first_of("\\/") != std::string_view::npos || isDots(last)) {
        return DosError::fileNotFound;
    }
    // A device is found in whatever directory it is named. `storage` stays null and `stored`
    // empty, so isRoot() is true for it as well: test for a device first.
    if (isDeviceName(last)) {
        if (last.back() == ':') last.remove_suffix(1);
        const auto name = foldName(last);
        Location location;
        location.parent = directory;
        location.resolved.drive = directory.drive;
        // An extension does not matter to a device: "NUL.TXT" is reported as "NUL".
        location.resolved.deviceName = name ? name->substr(0, name->find('.')) : std::string(last);
        location.resolved.dosPath = location.resolved.deviceName;
        location.resolved.exists = true;
        return location;
    }
    const auto name = foldName(last);
    if (!name) return DosError::fileNotFound;
    // A directory whose names cannot be read still has the entries it has:
    // the name as DOS folds it is looked at directly.
    auto stored = cache().storedNameOf(storage(directory.drive), directory.drive, directory.stored, *name, directory.version,
                                       directory.held.get());
    // Three outcomes: an entry shows under the name and its stored name is used; the names were
    // read and none fits, which is passed on as `absent`; or they could not be read, and the
    // folded name is tried.
    const bool claimed = stored && stored.value;
    Location location = locateIn(directory, claimed ? *stored.value : *name, *name, stored && !stored.value);
    location.unclaimedDosName = !claimed;
    return location;
}

Location PathResolver::forNewFile(Location location) const {
    // An existing entry keeps its stored name, so writing to it cannot make a second file beside
    // it.
    if (!location.unclaimedDosName || location.resolved.exists) return location;
    const DriveState* drive = state_.drive(location.resolved.drive);
    if (drive == nullptr || drive->kind != DriveKind::directory) return location;  // an image keeps 8.3 names
    const DirectoryPlace& directory = location.parent;
    auto name = cache().newFileName(storage(directory.drive), directory.drive, directory.stored, location.storedName(),
                                    directory.version, directory.held.get());
    // A directory whose names cannot be read gets the file under its DOS name.
    if (name) location.stored.back() = std::move(name.value);
    // Only the last stored name may have changed; the DOS path in `resolved` remains the one asked
    // for.
    return location;
}

std::optional<DirectoryPlace> locateHostDirectory(const SharedState& state, const Drives& drives,
                                                  const fs::path& hostDirectory) {
    std::vector<const DriveState*> candidates;
    for (const DriveState& drive : state.drives) candidates.push_back(&drive);
    // Longest root first, so that the innermost drive wins: with roots /a and /a/b, the directory
    // /a/b/c belongs to the second. Roots of equal length keep the order of the drive table.
    std::stable_sort(candidates.begin(), candidates.end(), [](const DriveState* a, const DriveState* b) {
        return a->hostRoot.native().size() > b->hostRoot.native().size();
    });
    for (const DriveState* drive : candidates) {
        const DriveStorage* storage = drives.storage(drive->letter);
        if (storage == nullptr || drive->kind != DriveKind::directory) continue;  // no host directory is inside an image
        const fs::path relative = hostDirectory.lexically_relative(drive->hostRoot);
        // The comparison is of path text alone. A result that is empty or starts with ".." means
        // the directory is not below this root; the root itself gives ".", which the loop skips.
        if (relative.empty() || *relative.begin() == "..") continue;
        DirectoryPlace place;
        place.drive = drive->letter;
        bool reachable = true;
        bool unlooked = false;  // reached by steps taken before, as PathResolver::walk() takes them
        DirectoryCache& cache = drives.cache();
        for (const fs::path& component : relative) {
            if (component == ".") continue;
            std::optional<std::string> dosName = cache.stepNamed(drive->letter, place.stored, component.native());
            // Holds for the last component alone: finding a name by reading its parent directory
            // also confirms the steps that led there.
            unlooked = dosName.has_value();
            if (!dosName) {
                auto name = cache.dosNameOf(*storage, drive->letter, place.stored, component.native());
                reachable = name && name.value.has_value();
                // A component without a DOS name rules out this drive only; one with a shorter
                // root may still reach the directory.
                if (!reachable) break;
                dosName = std::move(name.value);
                cache.rememberStep(drive->letter, place.stored, *dosName, component.native());
            }
            place.elements.push_back(std::move(*dosName));
            place.stored.push_back(component.native());
        }
        // The last step came from memory and its directory cannot be read any more. The remembered
        // steps are dropped and the search starts over with the first drive.
        if (reachable && unlooked && !storage->version(place.stored)) {
            cache.forgetSteps();
            return locateHostDirectory(state, drives, hostDirectory);
        }
        // A path longer than DOS keeps is passed over as well, and the next drive is tried.
        if (reachable && place.directoryText().size() - 1 <= kMaxDirectoryPath) return place;
    }
    return std::nullopt;
}

}  // namespace dos::detail
