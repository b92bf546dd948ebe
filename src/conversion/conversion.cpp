#include "conversion/conversion.h"

#include "conversion/archive_selector.h"
#include "conversion/listing_capture.h"
#include "conversion/location_keeper.h"
#include "conversion/target_prompt.h"
#include "services/console.h"
#include "services/failure_report.h"

namespace conversion {

namespace {

void reportNotConverted(const ConversionState& state) {
    std::string line = "*** " + std::to_string(state.notConverted.size()) + " archive(s) NOT converted:";
    for (const std::string& name : state.notConverted) line += " " + name;
    services::printLine(line);
}

}  // namespace

int runConversion() {
    services::clearScreen();
    ConversionState state;
    rememberLocation(state);
    askTarget(state);
    if (!createWorkArea()) return services::exitFailure;
    captureListing(state);
    enterWorkArea();
    selectArchives(state);
    restoreLocation(state);
    services::printLine("");
    services::printLine("Processing complete for `" + state.target + "' Subdirectory or Diskette!");
    if (state.notConverted.empty()) return services::exitCompleted;
    reportNotConverted(state);
    return services::exitSomeNotConverted;
}

}  // namespace conversion
