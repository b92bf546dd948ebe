#pragma once
// The one rule both archivers follow before they write an extracted member
// over whatever stands under its name: never over the archive being read,
// never over a directory or device, never over a file they did not write
// themselves unless told to overwrite, never over a read-only file, and only
// into a directory that takes new entries.

#include <optional>
#include <string>

#include "dos/file.h"

namespace tools {

// What stands where the member would be written.
struct WriteTarget {
    bool exists = false;
    bool isDirectoryOrDevice = false;
    bool readOnly = false;
    std::optional<dos::FileIdentity> identity;  // of the file there, when it could be looked at
    bool writtenThisRun = false;           // put there by this run, as an earlier member of the same name
};

struct WriteContext {
    std::optional<dos::FileIdentity> archive;   // the archive being read
    bool overwrite = false;                // the user asked for existing files to be replaced
    bool directoryTakesNewEntries = true;
};

// Nothing when the member may be written; otherwise why not, as the archivers
// print it ("is the archive itself, not overwritten", "exists, not
// overwritten (use -o)", ...).
std::optional<std::string> refusalToWrite(const WriteTarget& target, const WriteContext& context);

}  // namespace tools
