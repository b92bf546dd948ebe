/*
 * Presents a FAT image file as a drive. Each operation gets the volume through acquire(), which
 * shares one open ImageVolume for as long as somebody holds it, then usually takes its lock and
 * turns FAT entries into stored ones. Temporary entries written by image_file are kept out of
 * lookups and listings, and are cleared away when their directory is removed. File content goes
 * through the open and stage functions of image_file, whose files keep the volume open after the
 * call returns.
 */
#include "image_storage.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <set>

#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/staged_file.h"
#include "dos/vocabulary.h"
#include "dos_time/dos_time.h"
#include "host_directory_storage.h"
#include "image_file.h"

namespace dos::detail {

namespace fs = std::filesystem;

Result<std::shared_ptr<ImageVolume>> openImageVolume(const fs::path& image, std::string* problem) {
    auto store = fat::FileBlockStore::open(image, true);
    // A sharing violation is returned as it is, because the image is in use elsewhere; after
    // another failure the open is tried again with false. takesNewEntries() later asks the store
    // whether it is writable.
    if (!store && store.error != DosError::sharingViolation) store = fat::FileBlockStore::open(image, false);
    if (!store) return store.error;
    auto opened = std::make_shared<ImageVolume>();
    fat::FatVolume::Opening opening = fat::FatVolume::open(*store.value);
    // The problem text is set only here. A store that could not be opened leaves it empty, which
    // imageProblem() relies on to tell the two apart.
    if (!opening.ok()) {
        if (problem != nullptr) *problem = opening.message;
        return opening.error;
    }
    struct stat info {};
    // The inode number of the image file becomes the device part of its files' identities, which
    // keeps equal cluster numbers in two images of one file system apart.
    if (::stat(image.c_str(), &info) == 0) opened->device = static_cast<std::uint64_t>(info.st_ino);
    // The volume was opened on this store. Moving the pointer leaves the store itself where it is,
    // so the volume still finds it.
    opened->store = std::move(store.value);
    opened->volume = std::move(opening.volume);
    return opened;
}

std::optional<std::string> imageProblem(const fs::path& image) {
    std::string problem;
    auto opened = openImageVolume(image, &problem);
    if (opened) return std::nullopt;
    // Tested before the plain text below, so that the volume's message is put in brackets after a
    // statement of what was expected.
    if (opened.error == DosError::unknownMedia) return "no FAT12 or FAT16 image (" + problem + ")";
    if (!problem.empty()) return problem;
    if (opened.error == DosError::sharingViolation) return "the image is in use by another program";
    return describe(opened.error);
}

int errnoOf(DosError error, bool diskFull) {
    // The flag wins over the error: accessDenied with diskFull set gives ENOSPC, not EACCES.
    if (diskFull) return ENOSPC;
    switch (error) {
    case DosError::fileNotFound: return ENOENT;
    case DosError::pathNotFound: return ENOTDIR;
    case DosError::accessDenied: return EACCES;
    case DosError::fileExists: return EEXIST;
    case DosError::writeProtected: return EROFS;
    case DosError::sharingViolation: return EBUSY;
    default: return EIO;
    }
}

namespace {

// Which file of the image an entry is: the image file and the entry's first
// cluster, or for one without a cluster (an empty file, the root) its path,
// which tells it from every other.
FileIdentity identityOf(std::uint64_t device, const fat::FatEntry& entry, const StoredPath& path) {
    if (entry.firstCluster != 0) return FileIdentity{device, entry.firstCluster};
    std::string text;
    for (const std::string& element : path) {
        text += '\\';
        for (char c : element) text += toUpperAscii(c);
    }
    // The top bit keeps path hashes clear of cluster numbers, which have at most 16 bits in FAT12
    // and FAT16. An empty file a\b.txt is hashed as "\A\B.TXT", so the case in which it was asked
    // for does not matter.
    return FileIdentity{device, (std::uint64_t{1} << 63) | std::hash<std::string>{}(text)};
}

StoredEntry storedEntryOf(const fat::FatEntry& entry, std::uint64_t device, const StoredPath& path) {
    StoredEntry stored;
    stored.name = entry.name;
    stored.kind = entry.isDirectory() ? EntryKind::directory : EntryKind::file;
    // A system entry counts as hidden too.
    stored.hidden = (entry.attributes & (fat::attribute::hidden | fat::attribute::system)) != 0;
    stored.readOnly = entry.isReadOnly();
    stored.size = entry.size;
    stored.modified = dos_time::toUnixTime(entry.modified);
    stored.identity = identityOf(device, entry, path);
    return stored;
}

// True when the volume finds the entry again under its stored name: the
// name folds to itself in upper case.
bool isReachable(const std::string& name) {
    const auto folded = foldName(name);
    if (!folded) return false;
    std::string upper = name;
    for (char& c : upper) c = toUpperAscii(c);
    return *folded == upper;
}

}  // namespace

Result<std::shared_ptr<ImageVolume>> ImageStorage::acquire() const {
    // open_ does not keep the volume alive. While a file or a running call holds it, others get
    // the same one and so the same lock; once the last holder is gone, the next call opens the
    // image afresh.
    if (std::shared_ptr<ImageVolume> open = open_.lock()) return open;
    auto opened = openImageVolume(image_);
    if (opened) open_ = opened.value;
    return opened;
}

Result<std::vector<fat::FatEntry>> ImageStorage::visibleEntries(ImageVolume& image, const StoredPath& directory) const {
    // Takes no lock; the caller holds the image's.
    auto entries = image.volume->list(directory);
    if (!entries) return entries.error;
    std::vector<fat::FatEntry> visible;
    std::set<std::string> seen;
    for (fat::FatEntry& entry : entries.value) {
        if (entry.name == "." || entry.name == ".." || isTemporaryEntry(entry) || !isReachable(entry.name)) continue;
        std::string upper = entry.name;
        for (char& c : upper) c = toUpperAscii(c);
        // Of names that differ only in case the first one listed wins: after "README", an entry
        // "readme" is left out.
        if (seen.insert(upper).second) visible.push_back(std::move(entry));
    }
    return visible;
}

Result<StoredEntry> ImageStorage::stat(const StoredPath& path) const {
    auto image = acquire();
    if (!image) return image.error;
    const std::lock_guard guard(image.value->use);
    auto entry = image.value->volume->stat(path);
    if (!entry) return entry.error;
    // Answers as if the entry did not exist, in line with the listings, which leave it out.
    if (isTemporaryEntry(entry.value)) return DosError::fileNotFound;
    return storedEntryOf(entry.value, image.value->device, path);
}

Result<std::vector<std::string>> ImageStorage::names(const StoredPath& directory) const {
    // Goes through list() so that both show the same entries, and leaves the locking to it.
    auto entries = list(directory);
    if (!entries) return entries.error;
    std::vector<std::string> found;
    for (StoredEntry& entry : entries.value) found.push_back(std::move(entry.name));
    return found;
}

Result<std::vector<StoredEntry>> ImageStorage::list(const StoredPath& directory) const {
    auto image = acquire();
    if (!image) return DosError::pathNotFound;
    const std::lock_guard guard(image.value->use);
    auto entries = visibleEntries(*image.value, directory);
    if (!entries) return entries.error;
    std::vector<StoredEntry> stored;
    for (const fat::FatEntry& entry : entries.value) {
        StoredPath path = directory;
        path.push_back(entry.name);
        stored.push_back(storedEntryOf(entry, image.value->device, path));
    }
    return stored;
}

Result<DirectoryVersion> ImageStorage::version(const StoredPath& directory) const {
    auto entry = stat(directory);
    if (!entry || entry.value.kind != EntryKind::directory) return DosError::pathNotFound;
    // The image file's own modification time serves every directory in it, so a write to the image
    // anywhere gives all of them a new version.
    struct stat info {};
    if (::stat(image_.c_str(), &info) != 0) return fromErrno(errno, HostOperation::find);
    return DirectoryVersion{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                            static_cast<std::uint64_t>(info.st_ino)};
}

bool ImageStorage::takesNewEntries(const StoredPath& directory) const {
    auto image = acquire();
    if (!image || !image.value->store->writable()) return false;
    // stat() calls acquire() again; the volume held in image makes that a lookup instead of a
    // second opening.
    auto entry = stat(directory);
    return entry && entry.value.kind == EntryKind::directory;
}

Result<File> ImageStorage::open(const StoredPath& path, OpenMode mode, bool create) {
    auto image = acquire();
    if (!image) return image.error;
    // Without create the entry must exist and be a file, so a directory is refused before anything
    // is opened.
    if (!create) {
        auto entry = stat(path);
        if (!entry) return entry.error;
        if (entry.value.kind != EntryKind::file) return DosError::accessDenied;
    }
    // A file still to be created is not found by stat(), and gets cluster 0 in its identity.
    const FileIdentity identity = stat(path).value.identity.value_or(FileIdentity{image.value->device, 0});
    if (mode == OpenMode::read) return openImageFileForReading(image.value, path, identity);
    // Old content is kept only for an append without create; with create an append starts from an
    // empty file as well.
    return openImageFileForWriting(image.value, path, identity, mode == OpenMode::append && !create);
}

// Scratch files live on the host, so they use no space in the image and also work when it cannot
// be written.
Result<File> ImageStorage::scratch(const StoredPath&) { return anonymousHostFile(hostTemporaryDirectory()); }

Result<std::unique_ptr<StagedFile>> ImageStorage::stage(const StoredPath& path, const std::string& shownPath) {
    auto image = acquire();
    if (!image) return image.error;
    // The body shares ownership of the volume, which stays open until the staged file is gone.
    auto body = stageInImage(image.value, path, shownPath);
    if (!body) return body.error;
    return std::make_unique<StagedFile>(std::move(body.value));
}

namespace {

// Runs a change of the volume with it held.
DosError changeVolume(const Result<std::shared_ptr<ImageVolume>>& image,
                      const std::function<DosError(fat::FatVolume&)>& change) {
    // The result of the caller's acquire() lives until this call returns, so the volume stays open
    // during the change even if nobody else holds it.
    if (!image) return image.error;
    const std::lock_guard guard(image.value->use);
    return change(*image.value->volume);
}

}  // namespace

DosError ImageStorage::makeDirectory(const StoredPath& path) {
    return changeVolume(acquire(), [&](fat::FatVolume& volume) {
        return volume.makeDirectory(path, dos_time::toDosDateTime(std::time(nullptr)));
    });
}

DosError ImageStorage::removeDirectory(const StoredPath& path) {
    return changeVolume(acquire(), [&](fat::FatVolume& volume) {
        // A directory that holds nothing but the programs' leftover temporaries is empty to DOS.
        auto entries = volume.list(path);
        // A failed listing is not reported here, since removeDirectory() below gives the answer
        // for the path. The loop runs over a list already read, so removing entries does not
        // disturb it. Temporaries go even when other files then keep the directory from being
        // removed.
        if (entries) {
            for (const fat::FatEntry& entry : entries.value) {
                if (isTemporaryEntry(entry)) {
                    StoredPath leftover = path;
                    leftover.push_back(entry.name);
                    (void)volume.remove(leftover);
                }
            }
        }
        return volume.removeDirectory(path);
    });
}

DosError ImageStorage::remove(const StoredPath& path) {
    return changeVolume(acquire(), [&](fat::FatVolume& volume) { return volume.remove(path); });
}

DosError ImageStorage::rename(const StoredPath& from, const StoredPath& to) {
    return changeVolume(acquire(), [&](fat::FatVolume& volume) { return volume.rename(from, to); });
}

Result<std::uint64_t> ImageStorage::freeBytes() const {
    auto image = acquire();
    if (!image) return image.error;
    return image.value->volume->freeBytes();
}

std::optional<std::string> ImageStorage::volumeLabel() const {
    auto image = acquire();
    if (!image) return std::nullopt;
    return image.value->volume->volumeLabel();
}

Result<std::size_t> ImageStorage::countHidden(const StoredPath& directory, std::string_view) const {
    auto image = acquire();
    if (!image) return image.error;
    const std::lock_guard guard(image.value->use);
    auto entries = image.value->volume->list(directory);
    if (!entries) return entries.error;
    std::size_t count = 0;
    // Counts from the raw listing, because visibleEntries() would have dropped these entries. The
    // prefix is not used: isTemporaryEntry() decides, and each match adds 1.
    for (const fat::FatEntry& entry : entries.value) count += isTemporaryEntry(entry);
    return count;
}

}  // namespace dos::detail
