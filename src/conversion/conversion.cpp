#include "conversion/conversion.h"

#include "conversion/archive_selector.h"
#include "conversion/listing_capture.h"
#include "conversion/location_keeper.h"
#include "conversion/target_prompt.h"
#include "services/console.h"
#include "services/failure_report.h"
#include "services/run_lock.h"

namespace conversion {

namespace {

void reportNotConverted(const ConversionState& state) {
    std::string line = "*** " + std::to_string(state.notConverted.size()) + " archive(s) NOT converted:";
    for (const std::string& name : state.notConverted) line += " " + name;
    services::printLine(line);
}

// Two runs of one DOS home would share the work directory.
bool homeIsFree() {
    if (services::lockDosHome()) return true;
    services::printLine("");
    services::printLine("OOPS - another kavren run is using this DOS home - try again when it ends");
    return false;
}

}  // namespace

int runConversion() {
    services::clearScreen();
    if (!homeIsFree() || !scratchFileIsFree()) return services::exitFailure;
    ConversionState state;
    rememberLocation(state);
    askTarget(state);
    if (!createWorkArea()) return services::exitFailure;
    captureListing(state);
    enterWorkArea();
    // A listing that failed may be cut short anywhere: nothing of it is used.
    if (state.listed) selectArchives(state);
    restoreLocation(state);
    services::printLine("");
    services::printLine("Processing complete for `" + state.target + "' Subdirectory or Diskette!");
    if (!state.listed) {
        services::printLine("*** " + state.target + " could not be listed - nothing converted");
        return services::exitSomeNotConverted;
    }
    if (state.notConverted.empty()) return services::exitCompleted;
    reportNotConverted(state);
    return services::exitSomeNotConverted;
}

}  // namespace conversion
