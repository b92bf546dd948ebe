/*
 * Drives one conversion run from its opening checks to its exit status. Each stage either refuses
 * the run with a notice or leaves its result in ConversionState for the next, so what was done can
 * still be read when an exception leaves the run. The scratch file must be checked before the
 * first command writes it, and the listing is captured in the start directory before the work
 * directory becomes current.
 */
#include "conversion/conversion.h"

#include "conversion/archive_selector.h"
#include "conversion/listing_capture.h"
#include "conversion/location_keeper.h"
#include "conversion/target_prompt.h"
#include "dos/exit_status.h"
#include "services/failure_report.h"

namespace conversion {

namespace {

// Two runs of one DOS home would share the work directory.
bool homeIsFree(services::RunServices& services, ConversionState& state) {
    // The lock comes before the clean-up, so records are removed only by the run that holds the
    // home.
    if (services.lockDosHome()) {
        for (const std::string& line : services.removeRecordsOfDeadRuns()) services.printLine(line);
        return true;
    }
    services.printLine("");
    printNotice(services, state, "OOPS - another kavren run is using this DOS home - try again when it ends");
    return false;
}

// With FOO and BAR in the list this prints "*** 2 archive(s) NOT converted: FOO BAR".
void reportNotConverted(services::RunServices& services, ConversionState& state) {
    std::string line = "*** " + std::to_string(state.notConverted.size()) + " archive(s) NOT converted:";
    for (const std::string& name : state.notConverted) line += " " + name;
    printNotice(services, state, line);
}

}  // namespace

void printNotice(services::RunServices& services, ConversionState& state, const std::string& line) {
    services.printLine(line);
    state.notices.push_back(line);
}

int runConversion(services::RunServices& services, const RunSettings& settings, ConversionState& state) {
    if (!settings.target) services.clearScreen();
    // The order counts: scratchFileIsFree may delete a file, and the short circuit keeps it from
    // doing so while another run holds the home.
    if (!homeIsFree(services, state) || !scratchFileIsFree(services, state)) return dos::exitError;
    std::optional<std::string> startLocation = rememberLocation(services, state);
    if (!startLocation) return dos::exitError;
    state.startLocation = std::move(*startLocation);
    state.target = settings.target ? *settings.target : askTarget(services);
    // Returning here needs no restoreLocation, since the current drive and directory have not
    // changed yet.
    if (!createWorkArea(services, state)) return dos::exitError;
    std::optional<ListingTable> listing = captureListing(services, state.target);
    enterWorkArea(services);
    // A listing that failed may be cut short anywhere: nothing of it is used.
    if (listing) {
        state.listing = std::move(*listing);
        state.listed = true;
        selectArchives(services, settings, state);
    }
    // Needed after a failed listing too, because enterWorkArea has already moved the run.
    restoreLocation(services, state.startLocation);
    services.printLine("");
    services.printLine("Processing complete for `" + state.target + "' Subdirectory or Diskette!");
    if (!state.listed) {
        printNotice(services, state, "*** " + state.target + " could not be listed - nothing converted");
        // Ctrl-C during the listing broke it off: the run was stopped there.
        if (services.breakPending() || services.stopSignal() != 0) state.brokenOff = true;
    } else if (!state.notConverted.empty()) {
        reportNotConverted(services, state);
    }
    // A break outranks the count of failed archives; signal 15, for instance, gives 143.
    if (state.brokenOff) return services.stopSignal() != 0 ? dos::exitStatusOfSignal(services.stopSignal()) : dos::exitBreak;
    return state.listed && state.notConverted.empty() ? dos::exitSuccess : dos::exitNotAllDone;
}

}  // namespace conversion
