#pragma once
// The names of the directories a program works in, kept between calls so
// that resolving one name does not read its whole directory again: a program
// that writes many files into one directory reads it once. Internal to the
// DOS layer.
//
// For each directory it keeps the stored names (the storage's own, the
// programs' temporary files left out) and, worked out as far as a question
// needs, their DOS names under the naming rule of directory_listing.h
// (directory_names.h). A directory it does not hold yet is not read for a
// name that can only be existing entries' own name (a DOS name without '~'
// that keeps its own name, as "FOO.ARC"): only its case variants can show
// under it, the byte-wise first of those there, so when it has few letters
// (and the directory is not one whose names come in one read, for which a
// read is cheaper than more than four looks)
// the storage is asked for each variant in that order ("FOO.ARC" first),
// and when it is stored just so, for that one entry. A program that opens
// one file of a big directory, or makes one directory there, never reads the
// directory; past a few dozen such looks in one directory its names are read
// instead (on a host file system that folds case itself, the entry may be
// stored as "foo.arc": the name works the same there). A new file's name
// depends on its neighbours' (newFileName()), so making one reads the
// names once; the layer's own changes keep them up to date from then on. The answers are kept
// for the directory's version, and dropped at the layer's own changes. It
// stays right because:
//  - the layer's own creates, renames and deletes tell it what they changed
//    (added(), removed()), and read the directory's version afterwards;
//  - every use first compares the directory's version (a host directory's
//    modification time and identity) with the one it read, and reads the
//    names again when it moved;
//  - Session::reload(), which runs after every child process, drops it all
//    but what it holds of directories that had not changed for a while when
//    it read them (keepSettled()): a change to one of those moves its time
//    past the version kept, whatever the clock's tick, so the next use sees
//    it. That spares the walk to the working directory (/, /home, ...)
//    looking again at every directory on the way after each child.
// So a name that another process (or host code of this one, behind the
// layer's back) created is seen at the next use after the directory's time
// moved. The steps of a path walked before (stepInto()) are the exception:
// a name that another process made meanwhile in a directory on the way, and
// that now takes the DOS name of the step (a case twin sorting first, an
// alias moved), is seen after the next reload(); a directory on the way
// gone is seen at once, as the walk's end is then gone too. It is not seen until the next reload() or the next move of that
// time when the change fell within the same tick of the file system's clock
// as the version the cache last read (the kernel's coarse clock: 1 to 10 ms),
// or landed between one of the layer's own changes and its reading of the
// version just after.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "directory_names.h"
#include "drive_storage.h"

namespace dos::detail {

class DirectoryCache {
public:
    // The stored name that shows under `dosName` (upper case 8.3) in the
    // directory, or nothing; the storage's error when the directory cannot
    // be read.
    // `known` is the directory's version when the caller has just read it;
    // `held`, the directory held open, reads its names when they are read.
    Result<std::optional<std::string>> storedNameOf(const DriveStorage& storage, char drive, const StoredPath& directory,
                                                    std::string_view dosName,
                                                    std::optional<DirectoryVersion> known = std::nullopt,
                                                    const HeldDirectory* held = nullptr);
    // The DOS name under which `storedName` shows, or nothing when it is not there.
    Result<std::optional<std::string>> dosNameOf(const DriveStorage& storage, char drive, const StoredPath& directory,
                                                 std::string_view storedName,
                                                 std::optional<DirectoryVersion> known = std::nullopt,
                                                 const HeldDirectory* held = nullptr);

    // The stored name a new file named `dosName` (upper case 8.3, which no
    // entry shows under) takes in the directory, by the rule for new files
    // of directory_listing.h; the storage's error when the directory cannot
    // be read. It reads the directory's names: they decide it.
    Result<std::string> newFileName(const DriveStorage& storage, char drive, const StoredPath& directory,
                                    std::string_view dosName, std::optional<DirectoryVersion> known = std::nullopt,
                                    const HeldDirectory* held = nullptr);

    // What the layer itself changed in a directory; the directory's version
    // is read again, through `held` when the change was made through it.
    void added(const DriveStorage& storage, char drive, const StoredPath& directory, const std::string& storedName,
               HeldDirectory* held = nullptr);
    void removed(const DriveStorage& storage, char drive, const StoredPath& directory, const std::string& storedName);
    // A change the layer made that added or removed only hidden names.
    void touched(const DriveStorage& storage, char drive, const StoredPath& directory, HeldDirectory* held = nullptr);

    // The way into a subdirectory found before: the stored name that the
    // DOS name `dosName` of `directory` led to, kept until the layer itself
    // adds or removes a name in `directory` (or clear()). A path walked again
    // (every call walks from the root to the working directory) then costs
    // no look at each directory on the way; the caller looks at the last one,
    // which must still be there (PathResolver).
    std::optional<std::string> stepInto(char drive, const StoredPath& directory, const std::string& dosName) const;
    // The same step found from its stored name: the DOS name it was taken by.
    std::optional<std::string> stepNamed(char drive, const StoredPath& directory, const std::string& storedName) const;
    void rememberStep(char drive, const StoredPath& directory, const std::string& dosName, const std::string& storedName);
    void forgetSteps() { steps_.clear(); }

    void clear() {
        directories_.clear();
        probes_.clear();
        steps_.clear();
    }
    // What may be kept when other processes may have changed the directories
    // meanwhile: the names and answers of directories settled when read
    // (their time well before the read), which every use checks against the
    // directory's version; the steps, which no use checks, go.
    void keepSettled();

    // How often a directory's names were read, for the tests of the cache.
    std::size_t reads() const { return reads_; }

private:
    struct Names {
        DirectoryVersion version;
        DirectoryNames names;
        bool settled = false;  // the version was well past its time when read
    };

    // The names held for the directory when they are of its current version.
    Names* held(const std::string& key, const DirectoryVersion& version);
    Result<Names*> read(const DriveStorage& storage, const std::string& key, const StoredPath& directory,
                        const DirectoryVersion& version, const HeldDirectory* held);
    // The names of the directory of version `version`, read when not held.
    Result<Names*> namesOf(const DriveStorage& storage, char drive, const StoredPath& directory,
                           const DirectoryVersion& version, const HeldDirectory* held);
    // The answer to `question` from the storage's look at each of
    // `candidates` (the first stored exactly so, or none), kept for the
    // directory's version; unknown (an outer nothing) when the names are
    // held, after a few questions (reading the names is cheaper then), or
    // when the storage cannot tell.
    std::optional<std::optional<std::string>> probed(const DriveStorage& storage, char drive,
                                                     const StoredPath& directory, const DirectoryVersion& version,
                                                     const HeldDirectory* held, const std::string& question,
                                                     const std::vector<std::string>& candidates);
    static std::string keyOf(char drive, const StoredPath& directory);

    void forgetProbes(char drive, const StoredPath& directory);

    struct Probes {
        DirectoryVersion version;
        std::unordered_map<std::string, std::optional<std::string>> answers;  // of this version
        std::size_t looks = 0;  // at single entries, of every version
        bool settled = false;   // as for Names
    };

    std::unordered_map<std::string, Names> directories_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> steps_;  // directory -> DOS name -> stored
    std::unordered_map<std::string, Probes> probes_;
    std::size_t reads_ = 0;
};

}  // namespace dos::detail
