// The Session calls that open, stage and change files and directories. The
// DOS rules are applied here, above every kind of storage: devices, the
// read-only attribute, a directory that takes no new entries, the current
// directories; the storage does the rest. Every change the layer makes is
// told to the directory cache.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "detail/host_directory_storage.h"
#include "detail/open_file.h"
#include "detail/path_resolver.h"
#include "detail/session_state.h"
#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"

namespace dos {

namespace {

using detail::Location;


// Takes a descriptor of a console stream for the caller, out of the range of
// the standard ones so that redirecting them leaves it alone.
Result<File> duplicateStream(int fd) {
    // Takes the lowest free descriptor from 3 up: with 3 and 4 in use the copy is 5. The File owns
    // the copy, so closing it leaves the console stream itself open.
    UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    if (!copy) return fromErrno(errno, HostOperation::open);
    return File(std::make_unique<detail::HostOpenFile>(std::move(copy), true));
}

// Names are compared exactly as given, in upper case. A name that matches none of them counts as a
// device with nothing attached.
Result<File> openDevice(const std::string& device, OpenMode mode) {
    if (device == "NUL") {
        // Every mode but read gets a write-only descriptor, so NUL opened in such a mode cannot be
        // read from.
        UniqueFd fd(::open("/dev/null", (mode == OpenMode::read ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
        if (!fd) return fromErrno(errno, HostOperation::open);
        return File(std::make_unique<detail::HostOpenFile>(std::move(fd), true));
    }
    if (device == "CON") return duplicateStream(mode == OpenMode::read ? STDIN_FILENO : STDOUT_FILENO);
    if (device == "CLOCK$") return DosError::accessDenied;
    return DosError::driveNotReady;  // no printer, no serial line: as a DOS machine with nothing attached
}

// Asks whether the directory around the location may be changed: the held directory when there is
// one, otherwise the storage by stored path. Deleting and renaming ask it too, not only creating.
// Without a held parent the storage pointer is used unchecked, so callers turn device names away
// first.
bool takesChanges(const Location& location) {
    if (location.parent.held) return location.parent.held->takesNewEntries();
    return location.storage->takesNewEntries(location.parent.stored);
}

// Opens or creates an existing location's file by the rules of open().
Result<File> openAt(const detail::PathResolver& resolver, const Location& where, OpenMode mode) {
    if (where.resolved.isDirectory) return DosError::accessDenied;
    if (mode == OpenMode::read) {
        if (!where.resolved.exists) return DosError::fileNotFound;
        return where.storage->open(where.stored, mode, false);
    }
    // Writing to an existing file adds no name, so takesChanges() is not asked: such a file can be
    // written even where no new one can be created.
    if (where.resolved.exists) {
        if (where.entry.readOnly) return DosError::accessDenied;
        return where.storage->open(where.stored, mode, false);
    }
    if (!takesChanges(where)) return DosError::accessDenied;
    // From here on `created` is used instead of `where`, so that the storage and the cache are
    // given the same name and directory.
    const Location created = resolver.forNewFile(where);
    auto file = created.storage->open(created.stored, mode, true);
    // The cache hears of the name only once the file exists; a failed open leaves it as it was.
    if (file) {
        resolver.cache().added(*created.storage, created.resolved.drive, created.parent.stored, created.storedName(),
                               created.parent.held.get());
    }
    return file;
}

// The staged file tells the cache when its name lands in the directory.
Result<std::unique_ptr<StagedFile>> stageAt(const detail::PathResolver& resolver, const Location& target) {
    if (target.resolved.isDirectory) return DosError::accessDenied;
    // A target that does not exist yet passes; an existing one must be an ordinary file that is
    // not read-only.
    if (target.resolved.exists && (target.entry.kind != detail::EntryKind::file || target.entry.readOnly)) {
        return DosError::accessDenied;
    }
    // Asked even when the target exists, unlike in openAt(): staging puts a temporary name into
    // the directory first.
    if (!takesChanges(target)) return DosError::accessDenied;
    const Location where = resolver.forNewFile(target);
    const std::shared_ptr<detail::HeldDirectory>& held = where.parent.held;
    // A held directory is given the bare name, the storage the whole stored path.
    auto staged = held ? held->stage(where.storedName(), where.resolved.dosPath)
                       : where.storage->stage(where.stored, where.resolved.dosPath);
    if (!staged) return staged;
    detail::DirectoryCache& cache = resolver.cache();
    detail::DriveStorage& storage = *where.storage;
    cache.touched(storage, where.resolved.drive, where.parent.stored, held.get());  // its hidden temporary name
    // `held` is captured by value, which keeps the directory object alive as long as the callback.
    // The cache and the storage are captured by reference and must still exist when the file is
    // placed.
    staged.value->whenPlaced([&cache, &storage, held, drive = where.resolved.drive, directory = where.parent.stored,
                              name = where.storedName()] { cache.added(storage, drive, directory, name, held.get()); });
    return staged;
}

// The place a directory handle stands for, checked to be there still.
Result<detail::DirectoryPlace> placeOf(const detail::PathResolver& resolver, char drive,
                                       const std::vector<std::string>& elements, const std::vector<std::string>& stored,
                                       const std::shared_ptr<detail::HeldDirectory>& held) {
    // Must come first: resolver.storage(drive) is used below without a check.
    if (resolver.drives().storage(drive) == nullptr) return DosError::invalidDrive;
    detail::DirectoryPlace place;
    place.drive = drive;
    place.elements = elements;
    place.stored = stored;
    place.held = held;
    // The version does two jobs: failing to get one shows that the directory is gone, and the
    // value goes along in the place, for the cache lookup in locateLongName().
    auto version = held ? held->version() : resolver.storage(drive).version(place.stored);
    if (!version) return DosError::pathNotFound;
    place.version = version.value;
    return place;
}

// The entry stored under exactly `longName` in a directory.
Result<Location> locateLongName(const detail::PathResolver& resolver, const detail::DirectoryPlace& directory,
                                std::string_view longName) {
    // An unsafe name is reported like a missing file, before it reaches the cache or the storage.
    if (!isSafeLongName(longName)) return DosError::fileNotFound;
    const std::string name(longName);
    // DOS sees it under its alias, which depends on the directory's other names.
    auto dosName = resolver.cache().dosNameOf(resolver.storage(directory.drive), directory.drive, directory.stored, name,
                                              directory.version, directory.held.get());
    // Three cases: with an alias found, that is used; with a lookup that worked but found none,
    // shortNameOf() stands in and the last argument is true; with a failed lookup, shortNameOf()
    // stands in and the argument is false, since nothing was learned about the name.
    return resolver.locateIn(directory, name, dosName && dosName.value ? *dosName.value : shortNameOf(name),
                             dosName && !dosName.value);
}

// Deletes a located file by the rules of deleteFile().
DosError deleteAt(const detail::PathResolver& resolver, const Location& where) {
    // Devices and directories are refused before existence is looked at, so they give accessDenied
    // and not fileNotFound.
    if (!where.resolved.deviceName.empty() || where.resolved.isDirectory) return DosError::accessDenied;
    if (!where.resolved.exists) return DosError::fileNotFound;
    if (where.entry.readOnly || !takesChanges(where)) return DosError::accessDenied;
    // The cache is told only after the storage has removed the file, so a failed removal changes
    // nothing there.
    if (const DosError error = where.storage->remove(where.stored); error != DosError::none) return error;
    resolver.cache().removed(*where.storage, where.resolved.drive, where.parent.stored, where.storedName());
    return DosError::none;
}

}  // namespace

DosError Session::makeDirectory(std::string_view path) {
    const detail::PathResolver resolver = state_->resolver();
    auto target = resolver.locate(path);
    // For a directory call a missing name is a missing path, so fileNotFound becomes pathNotFound.
    // removeDirectory() and openDirectory() do the same.
    if (!target) return target.error == DosError::fileNotFound ? DosError::pathNotFound : target.error;
    const Location& where = target.value;
    if (where.resolved.exists || !where.resolved.deviceName.empty()) return DosError::accessDenied;
    // The limit does not count the leading "C:\": "C:\GAMES\NEW" has 12 characters and counts as
    // 9.
    if (where.resolved.dosPath.size() - 3 > detail::kMaxDirectoryPath) return DosError::pathNotFound;
    if (!takesChanges(where)) return DosError::accessDenied;
    if (const DosError error = where.storage->makeDirectory(where.stored); error != DosError::none) return error;
    resolver.cache().added(*where.storage, where.resolved.drive, where.parent.stored, where.storedName());
    return DosError::none;
}

DosError Session::removeDirectory(std::string_view path) {
    const detail::PathResolver resolver = state_->resolver();
    auto target = resolver.locate(path);
    if (!target) return target.error == DosError::fileNotFound ? DosError::pathNotFound : target.error;
    const Location& where = target.value;
    if (!where.resolved.exists || !where.resolved.isDirectory || !where.resolved.deviceName.empty()) {
        return DosError::pathNotFound;
    }
    if (where.isRoot()) return DosError::accessDenied;
    // Directories are compared by identity, not by path, so a current directory is recognised even
    // when another drive letter or spelling leads to it. The test that `identity` is set matters:
    // two directories without one would compare equal and the removal would be refused. Every
    // drive is checked, not only the one named in the path.
    const auto identity = where.storage->stat(where.stored).value.identity;
    for (const detail::DriveState& drive : state_->shared.drives) {
        auto current = resolver.currentDirectory(drive.letter);
        if (current && identity && resolver.storage(drive.letter).stat(current.value.stored).value.identity == identity) {
            return DosError::currentDirectory;
        }
    }
    if (!takesChanges(where)) return DosError::accessDenied;
    if (const DosError error = where.storage->removeDirectory(where.stored); error != DosError::none) return error;
    resolver.cache().removed(*where.storage, where.resolved.drive, where.parent.stored, where.storedName());
    return DosError::none;
}

DosError Session::deleteFile(const Named& named) {
    auto target = locate(named);
    if (!target) return target.error;
    return deleteAt(state_->resolver(), target.value);
}

DosError Session::renameFile(std::string_view from, std::string_view to) {
    const detail::PathResolver resolver = state_->resolver();
    auto source = resolver.locate(from);
    if (!source) return source.error;
    auto destination = resolver.locate(to);
    if (!destination) return destination.error;
    const Location& a = source.value;
    Location b = std::move(destination.value);
    // Comes before the existence check, so a device name on either side gives accessDenied even
    // when the source is missing.
    if (!a.resolved.deviceName.empty() || !b.resolved.deviceName.empty() || a.resolved.isDirectory) {
        return DosError::accessDenied;
    }
    if (!a.resolved.exists) return DosError::fileNotFound;
    // A rename stays on one drive: "C:\A.TXT" to "D:\A.TXT" gives notSameDevice, and nothing is
    // copied.
    if (a.resolved.drive != b.resolved.drive) return DosError::notSameDevice;
    // An existing destination is never replaced, which also refuses renaming a file to its own
    // name.
    if (b.resolved.exists || a.entry.readOnly) return DosError::accessDenied;
    if (!takesChanges(a) || !takesChanges(b)) return DosError::accessDenied;
    b = resolver.forNewFile(std::move(b));
    if (const DosError error = a.storage->rename(a.stored, b.stored); error != DosError::none) return error;
    // Source and destination may lie in different directories, so each parent is told of its own
    // change.
    resolver.cache().removed(*a.storage, a.resolved.drive, a.parent.stored, a.storedName());
    resolver.cache().added(*b.storage, b.resolved.drive, b.parent.stored, b.storedName());
    return DosError::none;
}

// Finds the location for the forms a Named can take. A plain path goes straight to the resolver.
// Otherwise the name is looked up in a directory, which is either the caller's handle or, for a
// long name, opened here from its path.
Result<detail::Location> Session::locate(const Named& named) const {
    const detail::PathResolver resolver = state_->resolver();
    if (named.directory_ == nullptr && !named.long_) return resolver.locate(named.path_);
    // Declared outside the block below because `directory` may point into it until the end of the
    // call.
    Result<Directory> found;
    const Directory* directory = named.directory_;
    if (directory == nullptr) {  // a long name in a directory given by its path
        found = openDirectory(named.path_);
        if (!found) return found.error;
        directory = &found.value;
    }
    // A handle stores only where its directory was, so it is checked again on each use; a
    // directory that has gone gives an error here.
    auto place = placeOf(resolver, directory->drive_, directory->elements_, directory->stored_, directory->held_);
    if (!place) return place.error;
    if (named.long_) return locateLongName(resolver, place.value, named.name_);
    return resolver.locateName(place.value, named.name_);
}

Result<File> Session::open(const Named& named, OpenMode mode) {
    auto target = locate(named);
    if (!target) return target.error;
    // Devices must be dealt with before openAt(), which works through the location's storage.
    if (!target.value.resolved.deviceName.empty()) return openDevice(target.value.resolved.deviceName, mode);
    return openAt(state_->resolver(), target.value, mode);
}

Result<std::unique_ptr<StagedFile>> Session::stageFile(const Named& named) {
    auto target = locate(named);
    if (!target) return target.error;
    if (!target.value.resolved.deviceName.empty()) return DosError::accessDenied;
    return stageAt(state_->resolver(), target.value);
}

Result<Directory> Session::openDirectory(std::string_view path) const {
    auto place = state_->resolver().locate(path);
    if (!place) return place.error == DosError::fileNotFound ? DosError::pathNotFound : place.error;
    if (!place.value.resolved.exists || !place.value.resolved.isDirectory || place.value.storage == nullptr) {
        return DosError::pathNotFound;
    }
    Directory directory;
    directory.drive_ = place.value.resolved.drive;
    directory.dosPath_ = place.value.resolved.dosPath;
    directory.elements_ = place.value.parent.elements;
    // The elements are the parent's plus the directory's own DOS name: "C:\GAMES\SAVE" adds
    // "SAVE". The root has no name of its own, and the same step would add an empty element for
    // "C:\".
    if (!place.value.isRoot()) {
        directory.elements_.push_back(directory.dosPath_.substr(directory.dosPath_.rfind('\\') + 1));
    }
    directory.stored_ = place.value.stored;
    directory.held_ = place.value.storage->hold(directory.stored_);
    return directory;
}

Result<File> Session::createScratchFile(std::string_view directory) {
    auto place = openDirectory(directory);
    if (!place) return place.error;
    // Dereferenced without a check: openDirectory() has just succeeded, and it refuses a place
    // without storage.
    detail::DriveStorage& storage = *state_->drives->storage(place.value.drive_);
    if (!storage.takesNewEntries(place.value.stored_)) return DosError::accessDenied;
    return storage.scratch(place.value.stored_);
}

Result<ResolvedPath> Session::resolve(const Named& named) const {
    auto location = locate(named);
    if (!location) return location.error;
    Location& where = location.value;
    // A directory named as one ("C:\", "..") was entered, never looked at.
    if (where.resolved.exists && where.storage != nullptr && !where.entryRead) {
        // A failed stat is no error here: the path still resolves, only without size, time and
        // identity.
        if (auto entry = where.storage->stat(where.stored)) {
            where.entry = std::move(entry.value);
            where.entryRead = true;
        }
    }
    ResolvedPath& resolved = where.resolved;
    // A name that does not exist resolves successfully too, with these fields left as the resolver
    // set them.
    if (where.entryRead) {
        resolved.readOnly = where.entry.readOnly;
        resolved.size = where.entry.size;
        resolved.modified = where.entry.modified;
        resolved.identity = where.entry.identity;
    }
    // `resolved` is a reference into the local `location`, so without the move the return would
    // copy it.
    return std::move(resolved);
}

bool Session::isSameFile(std::string_view first, std::string_view second) const {
    const auto a = resolve(first);
    const auto b = resolve(second);
    // A path that fails to resolve or has no identity is the same as nothing, even when both
    // arguments are equal.
    return a && b && a.value.identity && a.value.identity == b.value.identity;
}

std::optional<std::string> Session::volumeLabel(char drive) const {
    const detail::DriveStorage* storage = state_->drives->storage(toUpperAscii(drive));
    if (storage == nullptr) return std::nullopt;
    std::optional<std::string> label = storage->volumeLabel();
    // No storage and no label both give nullopt, while a label of blanks alone comes back as an
    // empty string.
    if (!label) return std::nullopt;
    while (!label->empty() && label->back() == ' ') label->pop_back();
    // Replaces byte by byte, so the length stays: a character stored as two bytes above 7Eh
    // becomes "__".
    for (char& c : *label)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '_';
    return label;
}

Result<std::uint64_t> Session::freeSpace(char drive) const {
    const detail::DriveStorage* storage = state_->drives->storage(toUpperAscii(drive));
    // An unknown drive is an error here, where volumeLabel() merely has nothing to return.
    if (storage == nullptr) return DosError::invalidDrive;
    return storage->freeBytes();
}

}  // namespace dos
