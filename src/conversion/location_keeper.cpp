#include "conversion/location_keeper.h"

#include <string>

#include "conversion/work_area.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/directory_ops.h"
#include "services/text_input_file.h"

namespace conversion {

using services::printLine;
using services::runCommand;

bool scratchFileIsFree() {
    if (!services::anyMatching(kScratchFile)) return true;
    printLine("");
    printLine("OOPS - " + std::string(kScratchFile) + " already exists in the current directory - move it and try again");
    return false;
}

void rememberLocation(ConversionState& state) {
    runCommand("CD >" + std::string(kScratchFile));
    services::openInput(kScratchFile);
    state.startLocation = services::readItem();
    services::closeAll();
    services::deleteMatching(kScratchFile);
}

bool createWorkArea() {
    printLine("");
    printLine("Making Temporary SUBDIRECTORY " + std::string(kWorkDirectory));
    runCommand("MD " + std::string(kWorkDirectory));
    if (services::anyMatching(std::string(kWorkDirectory) + "\\*.*") || services::holdsHiddenTemporaries(kWorkDirectory)) {
        printLine("");
        printLine("OOPS - " + std::string(kWorkDirectory) + " holds files from an earlier run - remove them and try again");
        printLine("    " + services::hostFolder(kWorkDirectory));
        return false;
    }
    return true;
}

void enterWorkArea() {
    runCommand("C:");
    services::changeDirectory(kWorkDirectory);
}

void restoreLocation(ConversionState& state) {
    state.startDrive = state.startLocation.substr(0, 2);
    runCommand("CD C:\\");
    runCommand(state.startDrive);
    services::changeDirectory(state.startLocation);
    runCommand("RD " + std::string(kWorkDirectory));
}

}  // namespace conversion
