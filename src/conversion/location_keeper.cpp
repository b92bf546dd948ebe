#include "conversion/location_keeper.h"

#include "conversion/work_area.h"

namespace conversion {

bool scratchFileIsFree(services::RunServices& services, ConversionState& state) {
    if (!services.anyMatching(kScratchFile)) return true;
    services.printLine("");
    printNotice(services, state,
                "OOPS - " + std::string(kScratchFile) + " already exists in the current directory - move it and try again");
    return false;
}

std::string rememberLocation(services::RunServices& services) {
    services.runCommand("CD >" + std::string(kScratchFile));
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
    services.runCommand("MD " + workDirectory);
    const std::optional<std::string> leftovers = services.earlierRunFilesIn(kWorkDirectory);
    if (!leftovers) return true;
    services.printLine("");
    printNotice(services, state, "OOPS - " + workDirectory + " holds files from an earlier run - remove them and try again");
    printNotice(services, state, "    " + *leftovers);
    return false;
}

void enterWorkArea(services::RunServices& services) {
    services.runCommand("C:");
    services.changeDirectory(kWorkDirectory);
}

void restoreLocation(services::RunServices& services, std::string_view startLocation) {
    services.runCommand("CD C:\\");
    services.runCommand(startLocation.substr(0, 2));  // the start drive
    services.changeDirectory(startLocation);
    services.runCommand("RD " + std::string(kWorkDirectory));
}

}  // namespace conversion
