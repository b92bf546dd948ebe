#pragma once
// A diskette image opened for a while: its file, locked (one writer or many
// readers, see dos/fat/file_block_store.h), and the FAT volume inside it.
// Internal to the DOS layer.
//
// An image drive opens its image for each call and closes it when the call
// and every file it opened are done (ImageStorage holds it only weakly), so a
// program holds the image only while it works in it: the programs of a run
// take turns, each one opening and closing it before the next one starts.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "dos/fat/fat_volume.h"
#include "dos/fat/file_block_store.h"
#include "dos/file.h"
#include "dos/result.h"

namespace dos::detail {

struct ImageVolume {
    std::unique_ptr<fat::FileBlockStore> store;
    std::unique_ptr<fat::FatVolume> volume;  // goes before the store it reads
    std::uint64_t device = 0;                // the image file's identity, for FileIdentity
    std::mutex use;                          // the volume is used by one thread at a time

    ~ImageVolume() { volume.reset(); }
};

// Opens an image for reading and writing, or for reading only when it may
// not be written. sharingViolation when another program holds it against
// that; unknownMedia (with `problem` saying why) when it holds no FAT12 or
// FAT16 volume.
Result<std::shared_ptr<ImageVolume>> openImageVolume(const std::filesystem::path& image, std::string* problem = nullptr);

// Why a file is no image a drive can show, or nothing when it is one.
std::optional<std::string> imageProblem(const std::filesystem::path& image);

// The errno a DOS error of an image stands for, for what reports errors as
// std::system_error (the staged file): ENOSPC when no room was the cause.
int errnoOf(DosError error, bool diskFull);

}  // namespace dos::detail
