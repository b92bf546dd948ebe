#pragma once
// The DOS names of one directory's stored names under the naming rule of
// directory_listing.h, worked out only as far as a question needs. Internal
// to the DOS layer (the directory cache keeps one per directory).
//
// The rule, as assignDosNames() applies it to the whole directory at once,
// gives the same answers; what makes the shortcuts sound:
//  - an alias always holds '~' (at its fifth place) and so does a numeric
//    tail, so a DOS name without '~' can only be the own name of host names
//    that keep their own name (dos_name.h keepsOwnName) and fold to it: its
//    case variants, of which the byte-wise first keeps it. Whether a name
//    keeps its own name is the same for all its case variants (case moves
//    ASCII letters only). Such a name is found by comparing names without
//    regard to case; no alias is made for it;
//  - aliases (shortNameOf) are made only for the names that need one, and
//    only once an alias is asked for: a DOS name with '~', or the DOS name
//    of a stored name that does not keep its own;
//  - numeric tails are worked out, over the whole directory, only when a
//    name that is no first claimant's is asked for. The names a tail must
//    skip all hold '~', so the claims without '~' take part only when they
//    have several claimants.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/directory_listing.h"
#include "drive_storage.h"

namespace dos::detail {

// The listing of a directory's stored entries under DOS names, sorted by DOS
// name: ordinary files and directories only (the naming rule applied to the
// whole directory at once, dos/directory_listing.h assignDosNames).
std::vector<DirectoryEntry> entriesUnderDosNames(std::vector<StoredEntry> stored);
// One stored entry (an ordinary file or a directory) under its DOS name.
DirectoryEntry entryUnderDosName(StoredEntry stored, std::string dosName);

// "A~2.TXT", "LONG~L~2.TXT": the DOS name with a numeric tail at the end of
// its base, which is cut short to make room.
std::string withNumericTail(std::string_view dosName, int number);

class DirectoryNames {
public:
    explicit DirectoryNames(std::vector<std::string> stored);

    // The stored name that shows under `dosName` (upper case 8.3), or nothing.
    std::optional<std::string> storedNameOf(std::string_view dosName);
    // The DOS name under which `storedName` shows, or nothing when it is not there.
    std::optional<std::string> dosNameOf(std::string_view storedName);

    // The stored name a new file named `dosName` (upper case 8.3, which no
    // entry shows under) takes: `dosName` itself, unless an entry lends it
    // its spelling (the rule for new files of directory_listing.h).
    std::string newFileName(std::string_view dosName);

    void add(const std::string& storedName);
    void remove(const std::string& storedName);

private:
    std::optional<std::string> firstCaseVariant(const std::string& upperName);
    void indexPositions();
    void makeAliases();
    void indexLenders();
    void assignTails();
    void forgetTails();

    std::vector<std::string> stored_;
    // Where each name is in stored_, from the first change on (a change
    // must not add a name twice, nor look for one through all of them).
    bool positioned_ = false;
    std::unordered_map<std::string, std::size_t> positions_;

    // Own names: ASCII upper case -> the stored names that fold to it, every
    // name (whether its case variants keep their own name is asked of the one
    // a question finds, so building the index costs no test of each name). A
    // question or two scan the stored names (a program that opens one file of
    // a big directory); the index is built when more come.
    std::size_t scans_ = 0;
    bool ownNamesIndexed_ = false;
    std::unordered_map<std::string, std::vector<std::string>> caseVariants_;

    // Claims holding '~' (the aliases, and the own names with '~') -> their claimants.
    bool aliasesMade_ = false;
    std::map<std::string, std::set<std::string>> tildeClaims_;

    // The names that may lend their spelling to a new file, by the DOS stem
    // (dos_name.h dosStemOf) of their stem: every name but the dot-files.
    bool lendersIndexed_ = false;
    std::unordered_map<std::string, std::vector<std::string>> lendersByStem_;

    // The numeric tails of the claimants that are not first.
    bool tailsAssigned_ = false;
    std::unordered_map<std::string, std::string> storedByTail_;
    std::unordered_map<std::string, std::string> tailByStored_;
};

}  // namespace dos::detail
