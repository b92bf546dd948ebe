#pragma once
// Host folders a batch writes its DWCs into by host path (kavren -o DIR),
// outside every drive of the run: where a folder to be made would lie (so
// that the batch can refuse an output inside what it reads), the folders
// of a path made as a tree is mirrored, and the spelling a new file takes
// there. Each call says what the host refused, in the host's own words.

#include <optional>
#include <string>
#include <string_view>

#include "dos/vocabulary.h"

namespace dos {

// A host path made absolute (against the host working directory), with ".",
// ".." and doubled or trailing slashes taken out by its text alone, no link
// followed: "bbs/../old/" in /home/ann is "/home/ann/old".
std::string absoluteHostPathText(std::string_view hostPath);

// Where a folder to be made at a host path would lie.
struct FolderPlace {
    bool exists = false;                   // a folder is there already
    std::optional<FileIdentity> nearest;   // of that folder, else of the nearest one above it (links followed)
    std::optional<std::string> blocked;    // what stands in the way, in the host's words ("Not a directory")
};
FolderPlace placeOfFolder(std::string_view hostPath);

// Makes the folder at `hostPath` and every missing one above it; nothing
// when they are there (made now or before), else the host's words for the
// refusal ("Read-only file system", "Not a directory").
std::optional<std::string> makeHostFolders(std::string_view hostPath);

// Gives the file `from` of the host folder `folder` the name `to` (both
// host names), never over an entry of that name: nothing when done, else the
// host's words ("File exists").
std::optional<std::string> renameInHostFolder(std::string_view folder, std::string_view from, std::string_view to);

}  // namespace dos
