#pragma once
// Host folders as a batch walks a tree of them (kavren -r DIR), by their host
// paths, however long: what one folder holds, each entry under the DOS name
// that a drive over that folder shows it by at its root (the naming rule of
// directory_listing.h, by the code the drives use, so a walk selects what a
// run there would list), which entries are symbolic links to directories (a
// walk follows none), and, when the folder cannot be read, why, in the
// host's own words. Nothing here changes anything.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/vocabulary.h"

namespace dos {

struct HostFolderEntry {
    DirectoryEntry entry;          // its DOS name, its host name (longName), kind, hidden, size
    bool linkToDirectory = false;  // a symbolic link that leads to a directory
};

struct HostFolder {
    std::optional<FileIdentity> identity;  // of the folder itself (links followed)
    std::vector<HostFolderEntry> entries;  // ordinary files and directories, hidden ones too, sorted by DOS name
    std::vector<std::string> names;        // every host name it holds, of any kind: what the rule for new files reads
    std::optional<std::string> problem;    // why it cannot be read ("Permission denied"); it then holds nothing
    bool isFolder = false;                 // the path names a directory, readable or not
};

// The folder at `hostPath` (absolute, or relative to the host working
// directory); a link that names it is followed.
HostFolder readHostFolder(std::string_view hostPath);

// The host name of the file of DOS name `dosName` (upper case 8.3) in the
// folder: the entry's that shows under it, else the one a new file of that
// name takes there by the rule for new files (directory_listing.h):
// "My Stuff.dwc" for MY_S~PLG.DWC beside "My Stuff.arc".
std::string hostNameIn(const HostFolder& folder, std::string_view dosName);

}  // namespace dos
