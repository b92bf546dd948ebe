#pragma once
// Where the archive named on a command line is. Inside a DOS run the name is
// a DOS path ("A:\ARCS\FOO" is A:\ARCS\FOO.ARC for the unpacker: the default
// extension is added when the name has none), resolved by the DOS layer, so
// the drive, the current directory, case and aliases all count. Started from
// a host shell, a name holding a '/', or naming an existing host entry that
// is no directory, is a host path instead; the DOS layer turns it into its
// DOS place once, here, and the extension is found in upper or lower case
// ("../foo" finds ../foo.dwc). Everything after that goes by DOS name.

#include <memory>
#include <string>
#include <string_view>

#include "dos/file.h"
#include "dos/session.h"
#include "dos/staged_file.h"

namespace tools {

struct ArchivePath {
    std::string name;       // as named, with the default extension added: "FOO.DWC", "../foo.dwc"
    std::string dosPath;    // the canonical DOS path ("A:\ARCS\FOO.ARC", an alias included); empty only for
                            // a new host name that is no DOS name
    std::string directory;  // the DOS path of the directory that holds it
    std::string longName;   // a host path's last element as the host names it; empty for a DOS path
    bool fromHost = false;  // named by a host path
    bool exists = false;    // an ordinary file of that name is there

    // The DOS path for a DOS argument, the host path as named for a host one.
    const std::string& canonicalName() const { return fromHost || dosPath.empty() ? name : dosPath; }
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

// Throws ToolError::archiveMissing() for a drive or directory that is not
// there, a device or directory name, or a host entry that is no ordinary file.
ArchivePath locateArchive(const dos::Session& session, const std::string& argument, const ArchiveNaming& naming);

// Opens an archive found by locateArchive for reading. Throws
// ToolError::archiveMissing() ("`shownName`: archive not found", or why it
// cannot be read).
dos::File openArchive(dos::Session& session, const ArchivePath& archive, const std::string& shownName);

// A new content for the archive, staged beside it under a hidden name
// (dos/staged_file.h). Throws ToolError with the reason.
std::unique_ptr<dos::StagedFile> stageArchive(dos::Session& session, const ArchivePath& archive);

}  // namespace tools
