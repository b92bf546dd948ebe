#include "conversion/listing_capture.h"

#include <string>

#include "conversion/work_area.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/directory_ops.h"
#include "services/text_input_file.h"

namespace conversion {

void captureListing(ConversionState& state) {
    std::string listCommand = "DIR " + state.target + "\\*.* >" + std::string(kScratchFile);
    services::printLine("Making Temporary FILE listing - File name " + std::string(kScratchFile));
    services::runCommand(listCommand);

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
