/*
 * Turns the archive named on a command line into an ArchivePath, then opens or stages the file
 * that record stands for. locateArchive sends a host path through hostArchive and resolves any
 * other argument as a DOS name; on both ways a name with nothing behind it is accepted and marked
 * as not existing. openArchive and stageArchive work from the finished record, so locating comes
 * first. openArchive refuses a record without an existing file, while stageArchive takes one for a
 * new archive too.
 */
#include "tools/common/archive_path.h"

#include "dos/ascii_case.h"
#include "dos/dos_path_text.h"
#include "tools/common/program.h"

namespace tools {

namespace {

// What is at a host path, as the DOS layer sees it: nothing (and why), or
// its DOS place and whether an ordinary file or a directory is there.
struct HostEntry {
    dos::HostPathInDos place;
    bool isDirectory = false;
};

dos::Result<HostEntry> hostEntry(const dos::Session& session, const std::string& hostPath) {
    auto place = session.locateHostPath(hostPath);
    if (!place) return place.error;
    HostEntry entry{place.value};
    // For a path with nothing there isDirectory stays false, so callers must test exists before
    // they trust it.
    if (place.value.exists) {
        auto there = session.resolve(place.value.dosPath);
        // Whatever cannot be resolved, has gone meanwhile or is a device counts as a directory
        // here, so that "exists and no directory" holds for ordinary files only.
        entry.isDirectory = !there || !there.value.exists || !there.value.deviceName.empty() || there.value.isDirectory;
    }
    return entry;
}

ArchivePath hostArchive(const dos::Session& session, const std::string& argument, const ArchiveNaming& naming) {
    const std::string withExtension = withDefaultExtension(argument, naming.defaultExtension);
    std::string candidate = withExtension;
    // For "foo" and ".DWC", foo.dwc is taken when it exists and foo.DWC does not; with both or
    // neither there, the name stays foo.DWC. An ordinary file foo comes before these when
    // hostFileAsGiven is set.
    if (withExtension != argument) {
        auto asGiven = hostEntry(session, argument);
        auto lowerCase = hostEntry(session, argument + dos::toLowerAscii(naming.defaultExtension));
        auto upperCase = hostEntry(session, withExtension);
        if (naming.hostFileAsGiven && asGiven && asGiven.value.place.exists && !asGiven.value.isDirectory) {
            candidate = argument;
        } else if (!(upperCase && upperCase.value.place.exists) && lowerCase && lowerCase.value.place.exists) {
            candidate = argument + dos::toLowerAscii(naming.defaultExtension);
        }
    }
    auto found = hostEntry(session, candidate);
    if (!found) throw ToolError::archiveMissing(candidate + ": " + dos::describe(found.error));
    const dos::HostPathInDos& place = found.value.place;
    if (place.exists && found.value.isDirectory) throw ToolError::archiveMissing(candidate + ": not an ordinary file");
    // stageArchive needs this last element to name a new file that has no DOS path.
    if (place.longName.empty()) throw ToolError::archiveMissing(candidate + ": not a file name for an archive");
    return {candidate, place.dosPath, place.directory, place.longName, true, place.exists};
}

}  // namespace

std::string withDefaultExtension(std::string_view name, std::string_view extension) {
    std::size_t lastElement = name.find_last_of("\\/:");
    // Only the last element counts: "V1.2\FOO" gets the extension although its directory has a
    // dot, and "FOO." stays as it is.
    std::string_view last = name.substr(lastElement == std::string_view::npos ? 0 : lastElement + 1);
    if (last == "." || last == ".." || last.find('.') != std::string_view::npos) return std::string(name);
    return std::string(name) + std::string(extension);
}

bool isHostPath(const dos::Session& session, const std::string& argument) {
    if (!session.beganRun()) return false;
    if (argument.find('/') != std::string::npos) return true;
    // A failed lookup is not reported here; the argument then counts as a DOS path, and
    // locateArchive resolves it as one.
    auto entry = hostEntry(session, argument);
    return entry && entry.value.place.exists && !entry.value.isDirectory;
}

ArchivePath locateArchive(const dos::Session& session, const std::string& argument, const ArchiveNaming& naming) {
    if (isHostPath(session, argument)) return hostArchive(session, argument, naming);
    const std::string named = withDefaultExtension(argument, naming.defaultExtension);
    auto resolved = session.resolve(named);
    if (!resolved) throw ToolError::archiveMissing(named + ": " + dos::describe(resolved.error));
    if (!resolved.value.deviceName.empty() || resolved.value.isDirectory) throw ToolError::archiveMissing(named + ": not a file name for an archive");
    const std::string& dosPath = resolved.value.dosPath;
    return {named, dosPath, dos::asDirectory(dos::splitLastElement(dosPath).directory), "", false, resolved.value.exists};
}

dos::File openArchive(dos::Session& session, const ArchivePath& archive, const std::string& shownName) {
    if (!archive.exists) throw ToolError::archiveMissing(shownName + ": archive not found");
    auto file = session.open(archive.dosPath, dos::OpenMode::read);
    // An archive that vanished after it was located gets the same message as one that was never
    // there.
    if (!file) throw ToolError::archiveMissing(shownName + ": " + (file.error == dos::DosError::fileNotFound ? "archive not found" : dos::describe(file.error)));
    return std::move(file.value);
}

std::unique_ptr<dos::StagedFile> stageArchive(dos::Session& session, const ArchivePath& archive) {
    // An empty dosPath leaves only the directory and the long name to say where the new file goes.
    auto staged = session.stageFile(archive.dosPath.empty() ? dos::Named::longName(archive.directory, archive.longName)
                                                            : dos::Named(archive.dosPath));
    if (!staged) throw ToolError(archive.name + ": " + dos::describe(staged.error));
    return std::move(staged.value);
}

}  // namespace tools
