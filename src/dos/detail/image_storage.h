#pragma once
// A drive over a FAT12 or FAT16 image file (a diskette image): its
// directories and files are those inside the image, through dos/fat. The
// image is opened per call (detail/image_volume.h). Internal to the DOS layer.
//
// Names are passed as stored; the layer above gives each its DOS name as on
// a host drive. An entry whose stored name the volume cannot look up again
// (bytes DOS refuses, or a second entry equal to another in upper case, as a
// damaged or hostile image may hold) is left out, so nothing DOS code sees
// names another entry. Hidden and system entries are hidden entries.
//
// How each call is filled where FatVolume has none of the same name:
//  - version(): the image file's modification time and identity, which every
//    change moves;
//  - open() for append: a hidden temporary entry gets the old content and the
//    new bytes, and replaces the file when it closes;
//  - scratch(): a file in the host's temporary area (a diskette has no room
//    to spare for the DWC packer's spill buffers);
//  - stage(): a hidden temporary entry ("~KV?????.$$$", hidden attribute),
//    renamed over the target by commit(), removed otherwise; the programs'
//    temporaries are never listed and are counted by countHidden();
//  - stat()'s identity: the image file and the entry's first cluster (or its
//    path, for an empty file);
//  - hostPath(): nothing. Files inside an image are written as streams: a
//    file open for writing moves only forward.

#include "drive_storage.h"
#include "image_volume.h"

namespace dos::detail {

class ImageStorage : public DriveStorage {
public:
    explicit ImageStorage(std::filesystem::path image) : image_(std::move(image)) {}

    Result<StoredEntry> stat(const StoredPath& path) const override;
    Result<std::vector<std::string>> names(const StoredPath& directory) const override;
    Result<std::vector<StoredEntry>> list(const StoredPath& directory) const override;
    Result<DirectoryVersion> version(const StoredPath& directory) const override;
    bool takesNewEntries(const StoredPath& directory) const override;

    Result<File> open(const StoredPath& path, OpenMode mode, bool create) override;
    Result<File> scratch(const StoredPath& directory) override;
    Result<std::unique_ptr<StagedFile>> stage(const StoredPath& path, const std::string& shownPath) override;

    DosError makeDirectory(const StoredPath& path) override;
    DosError removeDirectory(const StoredPath& path) override;
    DosError remove(const StoredPath& path) override;
    DosError rename(const StoredPath& from, const StoredPath& to) override;

    Result<std::uint64_t> freeBytes() const override;
    std::optional<std::string> volumeLabel() const override;
    Result<std::size_t> countHidden(const StoredPath& directory, std::string_view prefix) const override;
    std::optional<std::filesystem::path> hostPath(const StoredPath&) const override { return std::nullopt; }

private:
    // The open image: the one open now (a file of it is open), else opened anew.
    Result<std::shared_ptr<ImageVolume>> acquire() const;
    Result<std::vector<fat::FatEntry>> visibleEntries(ImageVolume& image, const StoredPath& directory) const;

    std::filesystem::path image_;
    mutable std::weak_ptr<ImageVolume> open_;
};

}  // namespace dos::detail
