#pragma once
// Finds and opens the archive named on the command line. Inside a DOS run the
// name is a DOS path ("A:\ARCS\FOO" opens A:\ARCS\FOO.ARC: ".ARC" is added
// when the name has no extension), resolved by the DOS layer, so the drive,
// the current directory, case and aliases all count. Started from a host
// shell, a name holding a '/', or naming an existing host file, is a host path.

#include <stdexcept>
#include <string>

#include "dos/session.h"

namespace pkunpak {

// The archive could not be opened; the message says why.
class ArchiveNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OpenArchive {
    std::string shownName;  // "C:\ARCS\FOO.ARC", or the host path as given
    int fd = -1;            // owned by the caller
};

OpenArchive openArchive(dos::Session& session, const std::string& name);

// "FOO" -> "FOO.ARC"; a name whose last element has an extension (or ends in
// a dot) stays as it is.
std::string withDefaultExtension(const std::string& name);

}  // namespace pkunpak
