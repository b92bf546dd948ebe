#pragma once
// The directories a batch converts, from the DIRs of its command line: each
// a host path (turned into its DOS path by the DOS layer, aliases included,
// so a folder named "My Old Archives" is reached) or a DOS path with its
// drive ("A:", "Z:\HOME\ANN\ARCS"), which must be a plain one, or a host
// path of a diskette image file (disks/one.img), converted as drive A: of a
// job of its own. With -r, every
// directory at or below each DIR that holds ARC archives, in the order of a
// sorted walk (a directory before what it holds, names in DOS order); one
// reached twice (through a link) is converted once.

#include <string>
#include <vector>

#include "dos/session.h"

namespace batch {

struct UnlistedDirectory {
    std::string given;       // as on the command line
    bool notPlain = false;   // a DOS path with blanks, separators, wildcards or devices
    std::string problem{};   // a file that is no diskette image: why
};

struct DiskImageTarget {
    std::string given;                // as on the command line
    std::string image;                // the image file's host path, for the DOS layer (DiskImageFile::path)
};

struct BatchDirectories {
    std::vector<std::string> targets;  // DOS paths as the run takes them: "A:", "Z:\HOME\ANN\ARCS"
    std::vector<DiskImageTarget> images;
    std::vector<UnlistedDirectory> unlisted;
};

BatchDirectories findBatchDirectories(const dos::Session& session, const std::vector<std::string>& given, bool recursive);

// The base names of the archives the run will try in a directory: its
// selection (conversion/archive_selector.h) over the name columns of the
// entries DIR lists there, in DIR's order, directories among them; none when
// it cannot be searched. The dry run names them, and a directory whose run
// did not get through counts them as not converted.
std::vector<std::string> archivesIn(const dos::Session& session, const std::string& target);

}  // namespace batch
