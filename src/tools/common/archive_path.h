#pragma once
// Where the archive named on a command line is. Inside a DOS run the name is
// a DOS path ("A:\ARCS\FOO" is A:\ARCS\FOO.ARC for the unpacker: the default
// extension is added when the name has none), resolved by the DOS layer, so
// the drive, the current directory, case and aliases all count. Started from
// a host shell, a name holding a '/', or naming an existing host entry that
// is no directory, is a host path instead; there the default extension is
// found in upper or lower case ("../foo" finds ../foo.dwc).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dos/session.h"
#include "tools/common/unique_fd.h"

namespace tools {

// The name can be no archive, or the archive cannot be opened; the message
// names it and says why.
class ArchiveNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchivePath {
    std::string name;                // as named, with the default extension added: "FOO.DWC", "../foo.dwc"
    std::string dosPath;             // the canonical DOS path ("A:\ARCS\FOO.ARC"); empty for a host path
    std::filesystem::path hostPath;  // where it is, or would be made
    bool exists = false;             // an entry of that name is there (on the host: an ordinary file)

    // The DOS path when there is one, else the host path as named.
    const std::string& canonicalName() const { return dosPath.empty() ? name : dosPath; }
};

struct ArchiveNaming {
    std::string_view defaultExtension;  // ".ARC", ".DWC"
    bool hostFileAsGiven = false;       // from a host shell, an ordinary file named exactly as given
                                        // is the archive, with or without an extension
};

// "FOO" -> "FOO.ARC"; a name whose last element has an extension (or ends in
// a dot), and "." and "..", stay as they are.
std::string withDefaultExtension(std::string_view name, std::string_view extension);

// True when the program was started from a host shell and `argument` holds a
// '/' or names an existing host entry that is no directory.
bool isHostPath(const dos::Session& session, const std::string& argument);

// Throws ArchiveNotFound for a drive or directory that is not there, a device
// or directory name, or a host entry that is no ordinary file.
ArchivePath locateArchive(const dos::Session& session, const std::string& argument, const ArchiveNaming& naming);

// Opens an archive found by locateArchive for reading. Throws ArchiveNotFound
// ("`shownName`: archive not found", or why it cannot be read).
UniqueFd openArchive(const ArchivePath& archive, const std::string& shownName);

}  // namespace tools
