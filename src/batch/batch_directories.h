#pragma once
// The directories a batch converts, from the DIRs of its command line, and
// every place with ARC archives that it does not convert, with the reason.
// A DIR is a host path of a directory, a host path of a diskette image file
// (disks/one.img, converted as drive A: of a job of its own), or a DOS path
// with its drive ("A:", "Z:\HOME\ANN\ARCS"), which must be a plain one and
// is taken as the host folder behind it. Anything else is a usage error.
//
// With -r, the walk reaches every directory below each DIR, however long its
// path (it walks host paths; each directory is later converted as the root
// of a drive of its own), in the order of a sorted walk: a directory before
// what it holds, names in DOS order. It follows no symbolic link to a
// directory; it names each, and counts the ARC archives behind it as not
// converted when the directory it leads to lies outside the walk. It does
// not go into a hidden directory (a dot-file, which DOS does not list), nor
// open a diskette image (.img, .ima, .dsk, .vfd, .flp) it meets: each is
// named, with the ARC archives it holds. A directory that cannot be read is
// named with the host's own words. In every directory converted, a hidden
// ARC is named too. One directory reached twice is converted once.
//
// Which entries of a directory are archives is the run's own selection
// (conversion/archive_selector.h) over the names a drive there shows them
// by (dos/host_folder.h), so the batch names exactly what the run tries.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "batch/archive_record.h"
#include "dos/session.h"

namespace batch {

// An archive of a directory, as the run selects it: its base name (what the
// run's command lines name it by) and the batch's record of it, not started.
struct SelectedArchive {
    std::string baseName;
    ArchiveRecord record;
};

// One directory to convert.
struct BatchDirectory {
    std::string shown;      // how the batch names it: "bbs/sub", "/home/ann/arcs", "disks/one.img"
    std::string hostPath;   // a host directory, which its job gets as a drive of its own; else empty
    std::string dosTarget;  // a directory inside an image drive of the batch, by its DOS path; else empty
    std::string image;      // a diskette image given as a DIR (DiskImageFile::path), its job's A:; else empty
    std::vector<SelectedArchive> archives;
    std::string given;      // the DIR the walk reached it from, as the batch names that: "bbs"
    std::string below;      // its path below that DIR, by host names: "1991/old"; empty for the DIR itself
    std::string output;     // kavren -o: the directory its DWCs go to (output_tree.h), a host path as the
                            // batch names it: "dwcs/bbs/1991/old"; empty: beside its ARCs
};

// A place with ARC archives that the batch does not convert, or (a note) one
// it names without counting anything against it.
struct PassedOver {
    std::string shown;        // "bbs/.stash", "bbs/old.img", "bbs/link"
    std::string reason;       // "a hidden directory (its name begins with a dot), which DOS does not list"
    std::size_t archives = 0;  // the ARC archives it holds, as far as they were seen
    bool counts = true;        // false: a note only, nothing there waits to be converted
};

// A DIR that names no directory or diskette image.
struct UnusableDirectory {
    std::string given;
    std::string why;  // "no such directory", "not a plain DOS path"
};

struct BatchDirectories {
    std::vector<BatchDirectory> directories;  // those with ARC archives, in the walk's order
    std::vector<PassedOver> passedOver;       // in the walk's order; the links after everything else
    std::vector<UnusableDirectory> unusable;
    std::set<dos::FileIdentity> walked;       // every host directory the walk read, whether it holds archives or not
};

BatchDirectories findBatchDirectories(const dos::Session& session, const std::vector<std::string>& given, bool recursive);

// The base names of the archives the run will try in a directory: its
// selection over the name columns of the entries DIR lists there, in DIR's
// order, directories among them; none when it cannot be searched. A job
// names, as not converted, the archives of a directory its run did not get
// through.
std::vector<std::string> archivesIn(const dos::Session& session, const std::string& target);

// "bbs/" and "bbs" are one DIR, and so named: "bbs".
std::string withoutTrailingSlashes(std::string text);
// A host path's entry by text: "bbs" and "sub" give "bbs/sub", "/" and "bbs" "/bbs".
std::string hostPathIn(const std::string& directory, const std::string& name);

// How the batch names a place below a directory it names so: "bbs" and
// "sub" give "bbs/sub", a diskette image's "disks/one.img" and "ONE.ARC"
// give "disks/one.img::ONE.ARC".
std::string placeIn(const BatchDirectory& directory, const std::string& name);

}  // namespace batch
