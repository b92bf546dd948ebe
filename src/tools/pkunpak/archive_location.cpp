/*
 * Turns the archive name from the command line into an open descriptor and a name for messages.
 * openArchive chooses between a host path and a DOS path; each route adds the default extension in
 * its own way, and both report failure as ArchiveNotFound.
 */
#include "tools/pkunpak/archive_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pkunpak {

namespace {

bool isHostFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The name as given wins over one with an extension added, and ".ARC" is tried before ".arc". If
// none is a regular file, path stays as typed, so the error names what the user wrote.
OpenArchive openHostArchive(const std::string& name) {
    std::string path = name;
    if (!isHostFile(path) && withDefaultExtension(name) != name) {
        for (const char* extension : {".ARC", ".arc"}) {
            if (isHostFile(name + extension)) {
                path = name + extension;
                break;
            }
        }
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ArchiveNotFound(path + ": archive not found (" + std::strerror(errno) + ")");
    // Opening a directory for reading succeeds on POSIX, so the type is checked as well. The
    // descriptor has no owner yet and must be closed before the throw.
    if (!isHostFile(path)) {
        close(fd);
        throw ArchiveNotFound(path + ": not a file");
    }
    return {path, fd};
}

}  // namespace

std::string withDefaultExtension(const std::string& name) {
    // Only dots after the last separator count: "A.B\FOO" becomes "A.B\FOO.ARC", and in "A:FOO"
    // the search starts at the F.
    std::size_t lastElement = name.find_last_of("\\/:");
    lastElement = lastElement == std::string::npos ? 0 : lastElement + 1;
    if (name.find('.', lastElement) != std::string::npos) return name;
    return name + ".ARC";
}

OpenArchive openArchive(dos::Session& session, const std::string& name) {
    if (session.beganRun() && (name.find('/') != std::string::npos || isHostFile(name))) return openHostArchive(name);
    std::string dosName = withDefaultExtension(name);
    auto resolved = session.resolve(dosName);
    // The resolved path serves messages only; the open below takes dosName. When resolving fails,
    // messages fall back to dosName.
    std::string shown = resolved ? resolved.value.dosPath : dosName;
    auto fd = session.openFile(dosName, dos::OpenMode::read);
    if (!fd) {
        bool missing = fd.error == dos::DosError::fileNotFound || fd.error == dos::DosError::pathNotFound;
        throw ArchiveNotFound(shown + ": " + (missing ? std::string("archive not found") : dos::describe(fd.error)));
    }
    return {shown, fd.value};
}

}  // namespace pkunpak
