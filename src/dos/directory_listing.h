#pragma once
// The entries of one host directory as DOS sees them: every entry under a
// valid 8.3 name (its own or its alias, collisions settled), in a fixed order.
//
// Naming rule of a directory's entries:
//  - "." and ".." of the host, and the programs' own temporary files (names
//    beginning with kTemporaryFilePrefix, ".kavren+temp-"), are never seen;
//  - every other host name first gets shortNameOf(name): itself in upper case
//    when it keeps its own name, else its hash alias. A host dot-file
//    (".profile") is a hidden entry, as DOS's hidden attribute makes one: it
//    resolves by its alias, but a search lists it only when asked to;
//  - collision rule: when several host names get the same DOS name ("a.txt"
//    and "A.TXT", or two names whose aliases clash), they are sorted byte-wise
//    and the first keeps the name. The others, in that order, get a numeric
//    tail "~2", "~3", ... at the end of the 8-character base, which is cut short
//    to make room ("A~2.TXT", "LONG~L~2.TXT"); a number whose name some entry
//    already has is skipped.
// Every host name takes part in the naming, also entries that are not listed
// (sockets, broken links), so the names depend on the host names only and not
// on file types.
//
// Rule for new files: a file that a program makes under a DOS name that no
// entry shows under is stored under that DOS name, unless an entry lends it
// its spelling, so that a file made beside "My Stuff.arc" or "games.arc"
// keeps the user's spelling of the stem:
//  - an entry lends its spelling when its stem (dos_name.h splitHostName)
//    shows under the new name's stem (dos_name.h dosStemOf: its alias stem,
//    or the stem in upper case): MY_S~PLG.DWC beside "My Stuff.arc", GAMES.DWC
//    beside "games.arc" or "games.arcx";
//  - the new file then takes that stem, with the new name's extension in
//    the case of the entry's extension (of its stem when it has none; see
//    ascii_case.h inCaseOf): "My Stuff.dwc", "games.dwc", "OLD.DWC" beside
//    "OLD.ARC", "Games.Dwc" beside "Games.Arc", "makefile.bak" beside
//    "makefile"; a new name without extension takes the stem alone;
//  - only a spelling that shows under the new name itself is taken (so no
//    other entry's DOS name moves: none claims that name); of several
//    entries that lend one, the byte-wise first host name lends its own;
//  - entries of every kind lend, but dot-files do not (the new file would
//    be hidden), and a collision tail is no stem (MY_S~P~2.DWC is made so).
// New directories, names made through the long-name calls, and every name
// on an image drive are made as given. Nothing on disk is ever renamed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace dos {

struct DirectoryEntry {
    std::string dosName;               // "FOO.ARC", "README", "." or ".."
    bool isDirectory = false;
    bool readOnly = false;             // the host entry has no owner write permission
    std::uint64_t size = 0;
    std::int64_t modified = 0;         // modification time, seconds since the epoch
    std::string longName{};            // the name as stored: the host name ("My Old Archives", "name.tar.gz");
                                       // for "." and ".." the same as dosName
    bool hidden = false;               // a host dot-file
};

// The DOS names of the given stored names of one directory, in the same
// order, with the collision rule applied.
std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames);

}  // namespace dos
