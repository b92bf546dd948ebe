#pragma once
// kavren -o DIR: where a batch writes its DWCs instead of beside their ARCs,
// so that the directories it converts are only read (a read-only mount, a
// CD-ROM). Each DIR's tree is mirrored under DIR by the DIR's own name:
// with -o dwcs, bbs/1991/old's DWCs go to dwcs/bbs/1991/old, those of a
// diskette image disks/one.img to dwcs/one (the image stays as it is), those
// of a DIR that names no folder of its own (/) to dwcs itself. The output
// directory of each directory converted (every one with ARC archives, and
// each image given) is made, with those above it, just before its job
// starts; none is made for a dry run.
//
// Refused before anything is done, as usage errors: an output that is no
// directory (a file of its name, or above it); one that lies inside a tree
// that -r converts (the walk would read what the batch writes, and the
// source would be written to); a directory whose DWCs would go into a
// directory the batch converts; two directories whose DWCs would go into one.

#include <optional>
#include <string>

#include "batch/batch_directories.h"

namespace batch {

// Sets each directory's output and its archives' DWC directory (and the
// host name of a DWC that stands there already, which a run replaces in
// place); adds to `found.unusable` what refuses the output.
void mirrorInto(BatchDirectories& found, const std::string& output, bool recursive);

// Where the DWCs of a directory's archives go, as an ArchiveRecord's
// dwcDirectory: "dwcs/bbs/", or empty without -o.
std::string dwcDirectoryOf(const BatchDirectory& directory);

// Makes a directory's output directory: nothing when it is there, else why
// not, in the batch's words ("its output directory dwcs/bbs cannot be made:
// Read-only file system").
std::optional<std::string> makeOutputDirectory(const BatchDirectory& directory);

}  // namespace batch
