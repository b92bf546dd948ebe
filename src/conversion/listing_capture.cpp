#include "conversion/listing_capture.h"

#include <string>

#include "conversion/work_area.h"

namespace conversion {

namespace {

// Runs the list command; true when it listed the whole target. DIR fails of
// a directory that holds nothing at all (an empty root: "File not found"),
// which is listed all the same. A target too long for the command line (over
// 106 characters) ends the run with the command runner's RunError 5.
bool listTarget(services::RunServices& services, std::string_view target) {
    const std::string pattern = std::string(target) + "\\*.*";
    const std::string listCommand = "DIR " + pattern + " >" + std::string(kScratchFile);
    return services.runCommand(listCommand) == 0 || services.findsNothing(pattern);
}

}  // namespace

std::optional<ListingTable> captureListing(services::RunServices& services, std::string_view target) {
    services.printLine("Making Temporary FILE listing - File name " + std::string(kScratchFile));
    const bool listed = listTarget(services, target);
    // What a failed listing wrote (the interpreter's complaint) is still shown.
    if (!listed && !services.anyMatching(kScratchFile)) return std::nullopt;

    std::size_t lineCount = 0;
    services.openInput(kScratchFile);
    while (!services.atEnd()) {
        services.readLine();
        ++lineCount;
    }
    services.closeAll();

    ListingTable listing;
    listing.resize(lineCount);
    services.openInput(kScratchFile);
    for (std::size_t i = 1; i <= lineCount; ++i) {
        listing.line(i) = services.readLine();
        services.printLine(listing.line(i));
    }
    services.closeAll();

    services.deleteMatching(kScratchFile);
    if (!listed) return std::nullopt;
    return listing;
}

}  // namespace conversion
