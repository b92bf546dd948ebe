#include "conversion/listing_capture.h"

#include <string>

#include "conversion/work_area.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/directory_ops.h"
#include "services/text_input_file.h"

namespace conversion {

namespace {

// Runs the list command; true when it listed the whole target. DIR fails of
// a directory that holds nothing at all (an empty root: "File not found"),
// which is listed all the same. A command too long to run is a target too
// long to list.
bool listTarget(const ConversionState& state) {
    const std::string pattern = state.target + "\\*.*";
    const std::string listCommand = "DIR " + pattern + " >" + std::string(kScratchFile);
    if (listCommand.size() > services::kLongestCommandLine) return false;
    return services::runCommand(listCommand) == 0 || services::findsNothing(pattern);
}

}  // namespace

void captureListing(ConversionState& state) {
    services::printLine("Making Temporary FILE listing - File name " + std::string(kScratchFile));
    state.listed = listTarget(state);
    // What a failed listing wrote (the interpreter's complaint) is still shown.
    if (!state.listed && !services::anyMatching(kScratchFile)) return;

    services::openInput(kScratchFile);
    while (!services::atEnd()) {
        services::readLine();
        ++state.lineCount;
    }
    services::closeAll();

    state.listing.resize(state.lineCount);
    services::openInput(kScratchFile);
    for (std::size_t i = 1; i <= state.lineCount; ++i) {
        state.listing.line(i) = services::readLine();
        services::printLine(state.listing.line(i));
    }
    services::closeAll();

    services::deleteMatching(kScratchFile);
}

}  // namespace conversion
