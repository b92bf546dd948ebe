#include "private_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "dos/dos_error.h"
#include "dos/fat/fat_volume.h"
#include "dos/unique_fd.h"
#include "host_held_directory.h"
#include "image_file.h"

namespace dos::detail {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotCopy(const fs::path& image, const std::string& why) {
    throw std::runtime_error("cannot work on a copy of the image " + image.string() + ": " + why);
}

// Copies every byte of `from` into `to`, from the start.
void copyBytes(int from, int to, const fs::path& image) {
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) cannotCopy(image, std::strerror(errno));
        if (count == 0) return;
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = ::write(to, buffer + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) cannotCopy(image, std::strerror(errno));
            done += written;
        }
    }
}

// True when both files hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b) {
    const UniqueFd first(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueFd second(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    bool same = first && second;
    char one[1 << 15], two[1 << 15];
    while (same) {
        const ssize_t count = ::read(first.get(), one, sizeof one);
        same = count >= 0 && ::read(second.get(), two, static_cast<std::size_t>(count)) == count &&
               std::memcmp(one, two, static_cast<std::size_t>(count)) == 0;
        if (count == 0) break;
    }
    if (same) same = ::read(second.get(), two, 1) == 0;
    return same;
}

// Removes the hidden temporaries of staged files in every directory of the
// volume: at the run's end no program of it is left to finish one, so each
// is a program's that was killed while it wrote.
DosError removeLeftoverTemporaries(fat::FatVolume& volume) {
    std::vector<fat::FatPath> pending{{}};
    while (!pending.empty()) {
        const fat::FatPath directory = std::move(pending.back());
        pending.pop_back();
        auto entries = volume.list(directory);
        if (!entries) return entries.error;
        for (const fat::FatEntry& entry : entries.value) {
            if (entry.name == "." || entry.name == "..") continue;
            fat::FatPath path = directory;
            path.push_back(entry.name);
            if (entry.isDirectory()) {
                pending.push_back(std::move(path));
            } else if (isTemporaryEntry(entry)) {
                if (const DosError error = volume.remove(path); error != DosError::none) return error;
            }
        }
    }
    return DosError::none;
}

// The clusters of the image that were lost before the run (a diskette's
// old damage, which CHKDSK would save as files): none when the volume cannot
// be read or is damaged, and then the clean-up does not run either.
std::vector<bool> lostClustersOf(const fs::path& copy) {
    auto store = fat::FileBlockStore::open(copy, false);
    if (!store) return {};
    fat::FatVolume::Opening opening = fat::FatVolume::open(*store.value);
    if (!opening.ok()) return {};
    auto lost = opening.volume->lostClusters();
    return lost ? std::move(lost.value) : std::vector<bool>{};
}

// Cleans the copy of what a program of the run killed while it wrote a file
// in the image left: the file's clusters, in the FAT and in no entry (never
// those lost before the run); FAT copies that differ; the hidden temporary
// entry. A copy whose directories or chains are damaged (dataError) is kept
// as it is: what cannot be followed is not mended (and its tree, which may
// loop, is not walked).
void cleanUpAfterKilledPrograms(const fs::path& copy, const fs::path& image, const std::vector<bool>& lostBefore) {
    auto store = fat::FileBlockStore::open(copy, true);
    DosError error = store.error;
    if (store) {
        fat::FatVolume::Opening opening = fat::FatVolume::open(*store.value);
        error = opening.ok() ? opening.volume->freeLostClusters(lostBefore).error : opening.error;
        if (error == DosError::none) error = removeLeftoverTemporaries(*opening.volume);
    }
    if (error != DosError::none && error != DosError::dataError) {
        throw std::runtime_error("cannot put the converted image in place of " + image.string() +
                                 ": it cannot be cleaned of a killed program's leftovers: " + describe(error));
    }
}

// What tells that a file is still the one it was: which file it is, its
// size and its times.
bool sameFileAsBefore(const struct stat& before, const struct stat& now) {
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return before.st_dev == now.st_dev && before.st_ino == now.st_ino && before.st_size == now.st_size &&
           same(before.st_mtim, now.st_mtim) && same(before.st_ctim, now.st_ctim);
}

// "disk.img" -> "disk-converted.img", then "disk-converted-2.img", ...
std::string convertedName(const fs::path& image, unsigned attempt) {
    const std::string number = attempt == 1 ? "" : "-" + std::to_string(attempt);
    return image.stem().string() + "-converted" + number + image.extension().string();
}

}  // namespace

PrivateImage::PrivateImage(const fs::path& image) : image_(image) {
    auto locked = fat::FileBlockStore::open(image, true);
    if (!locked) {
        cannotCopy(image, locked.error == DosError::sharingViolation ? "another program is using it"
                                                                        : describe(locked.error));
    }
    lock_ = std::move(locked.value);
    const auto folder = HostHeldDirectory::open(image.parent_path());
    if (!folder) cannotCopy(image, std::strerror(errno));
    // Root could create the copy anyway; DOS would refuse a new file there.
    if (!folder->takesNewEntries()) cannotCopy(image, std::strerror(EACCES));
    try {
        copy_ = std::make_unique<HostStagedBody>(folder, image.filename().string(), image.string());
    } catch (const std::system_error& error) {
        cannotCopy(image, error.code().message());
    }
    const UniqueFd source(::open(image.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) cannotCopy(image, std::strerror(errno));
    struct stat info {};
    const bool described = ::fstat(source.get(), &info) == 0;
    if (described) copied_ = info;
    copyBytes(source.get(), copy_->descriptor(), image);
    // The copy takes the image's place: its permissions, and its owner where we may.
    if (described) {
        (void)::fchmod(copy_->descriptor(), info.st_mode & 07777);
        (void)!::fchown(copy_->descriptor(), info.st_uid, info.st_gid);
    }
    lostBefore_ = lostClustersOf(copy_->temporaryPath());
}

bool PrivateImage::changed() const { return !sameBytes(copy_->temporaryPath(), image_); }

std::optional<std::string> PrivateImage::keep() {
    if (!changed()) return std::nullopt;  // the copy goes with the object
    cleanUpAfterKilledPrograms(copy_->temporaryPath(), image_, lostBefore_);
    struct stat now {};
    const bool unchanged = copied_ && ::stat(image_.c_str(), &now) == 0 && sameFileAsBefore(*copied_, now);
    try {
        if (unchanged) {
            copy_->place({.modified = std::nullopt, .durable = true, .mayReplace = true});
            return std::nullopt;
        }
        // Another program changed the image meanwhile (mcopy, a second
        // mapping): both are kept, the image as it now is, the run's copy beside it.
        for (unsigned attempt = 1;; ++attempt) {
            const std::string name = convertedName(image_, attempt);
            try {
                copy_->placeUnder(name, {.modified = std::nullopt, .durable = true, .mayReplace = false});
                return "the image " + image_.string() + " was changed by another program during the run: it is left as it is, "
                       "and the converted image is " + (image_.parent_path() / name).string();
            } catch (const std::system_error& error) {
                if (error.code().value() != EEXIST || attempt >= 1000) throw;
            }
        }
    } catch (const std::system_error& error) {
        throw std::runtime_error("cannot put the converted image in place of " + image_.string() + ": " +
                                 error.code().message());
    }
}

}  // namespace dos::detail
