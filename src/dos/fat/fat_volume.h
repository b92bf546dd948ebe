#pragma once
// The file system inside a FAT12 or FAT16 volume (a diskette image, a small
// hard-disk image), read and written through a BlockStore, in the DOS layer's
// terms: 8.3 names as stored, DOS attributes, packed dates and times, and
// DOS errors as results. It never touches the host itself and never reads the
// clock: callers give every date and time.
//
// What it promises:
//  - Every operation either does all it says or returns a DOS error; an
//    expected condition is never an exception. A change that fails leaves
//    the volume as it was (its FAT changes are undone), except when the store
//    itself fails part-way.
//  - After every change the volume is consistent as fsck.fat sees it: both FAT
//    copies identical, no lost or cross-linked clusters, no orphaned VFAT
//    long-name pieces. A write that finds the disk full frees every cluster of
//    the file it was writing and removes that file.
//  - Only the FATs, the directories and the clusters of files and directories
//    it writes are written; the boot sector and the volume label never are.
//  - A hostile image cannot make it crash, loop or read outside the store:
//    the boot sector is checked when the volume is opened (open() refuses
//    anything that is no FAT12 or FAT16 volume with unknownMedia and a
//    message saying why), and a damaged structure met later (a chain with a
//    loop, a free, bad or out-of-range cluster in a chain, a file larger than
//    its chain, a directory over 65536 entries) is dataError, with nothing
//    changed.
//  - Memory does not grow with file size: the FAT (at most 128 KB) and one
//    directory at a time (at most 2 MB) are held; file data streams.
//
// Names: each path element is folded as DOS folds it (upper case, cut to
// 8.3, see dos_name.h) and compared with the stored names in upper case. New
// entries are made under their folded name, without long names. Errors as
// MS-DOS gives them: fileNotFound for a missing last element, pathNotFound for
// a missing or non-directory element before it or a name DOS refuses in a new
// entry, accessDenied for a read-only file, a directory where a file is
// meant, an existing name, a full root directory (or a subdirectory that
// cannot grow) and a device name, sharingViolation for a file that an open
// reader or writer holds, writeProtected for a store opened read-only.
//
// A volume is used by one thread at a time. Readers and writers hold a
// reference to their volume and must be gone before it. A file being written
// is held exclusively; a file being read can be read by others too but not
// changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/fat/block_store.h"
#include "dos/fat/fat_entry.h"
#include "dos/fat/fat_table.h"
#include "dos/fat/volume_geometry.h"
#include "dos/result.h"

namespace dos::fat {

class FatFileReader;
class FatFileWriter;
class Directory;

// Whether a rename may put its entry in the place of an existing file.
enum class ExistingTarget { refuse, replace };

class FatVolume {
public:
    struct Opening {
        std::unique_ptr<FatVolume> volume;  // empty when refused
        DosError error = DosError::none;    // unknownMedia for no FAT12/FAT16 volume; or the store's error
        std::string message;                // why it was refused
        bool ok() const { return volume != nullptr; }
    };

    // Opens the volume in `store`, which must outlive it. Writes are refused
    // with writeProtected when the store is not writable.
    [[nodiscard]] static Opening open(BlockStore& store);
    ~FatVolume();
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    const VolumeGeometry& geometry() const { return geometry_; }
    // The 11 raw bytes of the root's volume label entry, trailing blanks
    // included, as DIR shows them; nothing when there is none.
    const std::optional<std::string>& volumeLabel() const { return label_; }
    // Free clusters times the cluster size, and all clusters times it.
    std::uint64_t freeBytes() const;
    std::uint64_t totalBytes() const;

    // The entry at `path`; the root (empty path) is a directory named "".
    [[nodiscard]] Result<FatEntry> stat(const FatPath& path) const;
    // The entries of a directory in slot order, "." and ".." first in a
    // subdirectory; deleted entries, long-name pieces and the volume label
    // are left out. pathNotFound when `directory` is missing or no directory.
    [[nodiscard]] Result<std::vector<FatEntry>> list(const FatPath& directory) const;

    // Opens a file to be read. accessDenied for a directory; dataError when
    // its chain is shorter than its size or damaged.
    [[nodiscard]] Result<std::unique_ptr<FatFileReader>> openForReading(const FatPath& file);

    // Creates a file, or truncates an existing one (keeping its name), to be
    // written as a stream. `attributes` are of attribute::changeable; the
    // archive bit is always set. The file has size 0 until the writer closes.
    [[nodiscard]] Result<std::unique_ptr<FatFileWriter>> create(const FatPath& file, std::uint8_t attributes,
                                                                DosTimestamp stamp);

    // Deletes a file with its long-name pieces and frees its clusters.
    // accessDenied for a directory or a read-only file.
    [[nodiscard]] DosError remove(const FatPath& file);

    // Renames or moves a file or directory within the volume; a moved
    // directory's ".." follows it. Renaming an entry to its own name
    // succeeds. accessDenied when `to` exists (unless `existing` is replace
    // and both are files and `to` is not read-only: then `to` is deleted
    // first, as the staged-file pattern needs), for a read-only source, the
    // root, and a directory moved into itself.
    [[nodiscard]] DosError rename(const FatPath& from, const FatPath& to,
                                  ExistingTarget existing = ExistingTarget::refuse);

    // Makes a directory holding "." and "..". accessDenied when the name
    // exists, or when there is no room for it.
    [[nodiscard]] DosError makeDirectory(const FatPath& directory, DosTimestamp stamp);
    // Removes an empty directory. pathNotFound when it is missing or no
    // directory; accessDenied for the root, a read-only directory and one
    // that is not empty.
    [[nodiscard]] DosError removeDirectory(const FatPath& directory);

    // Sets the attribute::changeable bits of a file or directory (a
    // directory stays one); accessDenied for other bits and for the root.
    [[nodiscard]] DosError setAttributes(const FatPath& path, std::uint8_t attributes);
    [[nodiscard]] DosError setTimestamp(const FatPath& path, DosTimestamp stamp);

    // Frees the lost clusters: clusters in use that no chain of a file or
    // directory reaches, as a writer killed in the middle of a file leaves
    // them (its entry has no cluster yet, its chain is in the FAT); and
    // writes the first FAT to every copy, which a writer killed between
    // copies left different. The clusters `keep` marks (indexed by cluster:
    // what lostClusters() found before some writing began) stay as they
    // are: chains lost before that are data CHKDSK would recover, not a
    // writer's leftovers. Returns how many clusters were freed; dataError,
    // with nothing changed, when a directory or chain is damaged or two of
    // them share a cluster.
    [[nodiscard]] Result<std::uint32_t> freeLostClusters(const std::vector<bool>& keep = {});
    // The lost clusters as they are now, marked (indexed by cluster);
    // dataError when a directory or chain is damaged.
    [[nodiscard]] Result<std::vector<bool>> lostClusters() const;

    // Makes every change so far durable in the store.
    [[nodiscard]] DosError flush();

private:
    friend class FatFileReader;
    friend class FatFileWriter;
    struct Place;

    FatVolume(BlockStore& store, const VolumeGeometry& geometry, FatTable fat);

    [[nodiscard]] Result<Directory> directoryAt(const FatPath& path, std::size_t depth,
                                                std::vector<std::uint32_t>* passed = nullptr) const;
    [[nodiscard]] Result<Place> locate(const FatPath& path) const;
    [[nodiscard]] Result<Directory> loadDirectory(std::uint32_t firstCluster) const;
    // Runs a change: its FAT changes are committed when it succeeds and undone
    // when it fails.
    [[nodiscard]] DosError change(const std::function<DosError()>& operation);
    [[nodiscard]] DosError renameEntry(Place& source, const FatPath& to, ExistingTarget existing);
    // Marks in `reached` every cluster of every file and directory chain.
    [[nodiscard]] DosError markReachedClusters(std::vector<bool>& reached) const;

    // Open readers and writers, by the image offset of their directory slot.
    bool isOpen(std::uint64_t slotOffset) const { return openSlots_.contains(slotOffset); }
    void hold(std::uint64_t slotOffset, bool exclusive);
    void release(std::uint64_t slotOffset);

    BlockStore& store_;
    VolumeGeometry geometry_;
    FatTable fat_;
    std::optional<std::string> label_;
    std::map<std::uint64_t, int> openSlots_;  // readers count up; a writer is -1
    bool unsure_ = false;                     // a failed change could not be undone: no more changes
};

}  // namespace dos::fat
