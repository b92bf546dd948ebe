/*
 * Prepares the places a run writes to and brings the user back afterwards. Leftovers are deleted
 * only in the DOS home's own drive C:; anywhere else they may belong to the user, so the run is
 * refused with a notice. The calls depend on their order: scratchFileIsFree must pass before
 * rememberLocation overwrites that file, and restoreLocation needs the text rememberLocation
 * returned.
 */
#include "conversion/location_keeper.h"

#include "conversion/work_area.h"
#include "dos/dos_path_text.h"

namespace conversion {

namespace {

constexpr std::string_view kRootOfDriveC = "C:\\";

void printNotFree(services::RunServices& services, ConversionState& state, const std::string& notice,
                  const std::string& where) {
    // Printed directly, so the blank line does not end up among the kept notices.
    services.printLine("");
    printNotice(services, state, notice);
    printNotice(services, state, "    " + where);
}

}  // namespace

bool scratchFileIsFree(services::RunServices& services, ConversionState& state) {
    if (!services.anyMatching(kScratchFile)) return true;
    const std::string here = services.currentDirectory();
    const std::string scratch(kScratchFile);
    if (here == kRootOfDriveC && services.inHomesOwnDriveC(here)) {
        services.deleteMatching(kScratchFile);
        services.printLine("Removed " + scratch + " of an earlier run that ended early, in " + here);
        return true;
    }
    const std::string folder = services.hostFolder(here);
    printNotFree(services, state, "OOPS - " + scratch + " already exists in the current directory - move it and try again",
                 dos::joinPath(here, scratch) + (folder.empty() ? "" : ", in the host folder " + folder));
    return false;
}

// Redirects CD into the scratch file, reads the one item back and deletes the file at once, so
// that the later listing starts without it.
std::optional<std::string> rememberLocation(services::RunServices& services, ConversionState& state) {
    const bool written = services.runCommand("CD >" + std::string(kScratchFile)) == 0;
    if (!written && services.driveIsFull(services.currentDirectory().front())) {
        // What the failed redirection made is this run's own.
        if (services.anyMatching(kScratchFile)) services.deleteMatching(kScratchFile);
        const std::string here = services.currentDirectory();
        const std::string folder = services.hostFolder(here);
        // The first two characters are the drive: "A:\ARCS" gives "A:".
        printNotFree(services, state, "OOPS - drive " + here.substr(0, 2) + " is full - make room there and try again",
                     folder.empty() ? here : folder);
        return std::nullopt;
    }
    // Any other failure shows as the classic run showed it: the failure
    // report of reading what was not written.
    services.openInput(kScratchFile);
    std::string startLocation = services.readItem();
    services.closeAll();
    services.deleteMatching(kScratchFile);
    return startLocation;
}

bool createWorkArea(services::RunServices& services, ConversionState& state) {
    const std::string workDirectory(kWorkDirectory);
    services.printLine("");
    services.printLine("Making Temporary SUBDIRECTORY " + workDirectory);
    // The status is ignored because MD also fails when the directory is already there; what it
    // holds decides below.
    services.runCommand("MD " + workDirectory);
    const std::optional<std::string> leftovers = services.earlierRunFilesIn(kWorkDirectory);
    if (!leftovers) return true;
    if (services.inHomesOwnDriveC(kWorkDirectory)) {
        const std::size_t removed = services.removeEverythingIn(kWorkDirectory);
        services.printLine("Removed " + std::to_string(removed) + " file(s) of an earlier run that ended early, in " + workDirectory);
        return true;
    }
    printNotFree(services, state, "OOPS - " + workDirectory + " holds files from an earlier run - remove them and try again",
                 *leftovers);
    return false;
}

void enterWorkArea(services::RunServices& services) {
    // The drive is switched by a command of its own, as CD in DOS does not change the current
    // drive.
    services.runCommand("C:");
    services.changeDirectory(kWorkDirectory);
}

// For a start in A:\ARCS this runs CD C:\, then A:, changes to A:\ARCS and removes the work
// directory. C: has to leave the work directory first, because DOS keeps a current directory for
// each drive and RD refuses one that is current. RD also removes only an empty directory.
void restoreLocation(services::RunServices& services, std::string_view startLocation) {
    services.runCommand("CD C:\\");
    services.runCommand(startLocation.substr(0, 2));  // the start drive
    services.changeDirectory(startLocation);
    services.runCommand("RD " + std::string(kWorkDirectory));
}

}  // namespace conversion
