#pragma once
// Files inside a diskette image as the layer hands them out: a dos::File
// over a FatFileReader or a FatFileWriter, and the staged file's hidden
// entry. Each holds its image open while it lives. Internal to the DOS layer.

#include <memory>
#include <optional>

#include "dos/fat/fat_file_reader.h"
#include "dos/fat/fat_file_writer.h"
#include "image_volume.h"
#include "open_file.h"
#include "staged_body.h"

namespace dos::detail {

// The name under which a file is written before it replaces another
// ("~KV?????.$$$"), free in `directory` of the volume; and whether a stored
// entry is one of those.
Result<fat::FatPath> temporaryEntryIn(fat::FatVolume& volume, const fat::FatPath& directory);
bool isTemporaryEntry(const fat::FatEntry& entry);

// Opens an existing file to be read.
Result<File> openImageFileForReading(std::shared_ptr<ImageVolume> image, const fat::FatPath& path,
                                     FileIdentity identity);
// Creates or truncates a file to be written; with `keep`, its old content is
// kept and the new bytes follow it (the file is written under a temporary
// name and replaces the old one when it closes).
Result<File> openImageFileForWriting(std::shared_ptr<ImageVolume> image, const fat::FatPath& path,
                                     FileIdentity identity, bool keep);

// A new content for `target`, written as a hidden entry beside it;
// `shownPath` names it in errors.
Result<std::unique_ptr<StagedBody>> stageInImage(std::shared_ptr<ImageVolume> image, const fat::FatPath& target,
                                                 const std::string& shownPath);

}  // namespace dos::detail
