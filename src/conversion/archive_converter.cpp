#include "conversion/archive_converter.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/work_area.h"
#include "dos/dos_name.h"
#include "services/archive_check.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/directory_ops.h"

namespace conversion {

namespace {

using services::printLine;

struct Step {
    std::string progressWord;   // names the step in the "NOT converted" line
    std::string message;        // the progress line
    std::string commandLine;
};

// Only DOS file-name characters reach a command line, whatever produced the
// listing.
bool isSafeBaseName(std::string_view baseName) {
    for (unsigned char c : baseName)
        if (!dos::isValidNameChar(c)) return false;
    return !baseName.empty();
}

void reportNotConverted(ConversionState& state, std::string_view reason) {
    printLine("");
    printLine("*** " + state.baseName + " NOT converted - " + std::string(reason));
    state.notConverted.push_back(state.baseName);
}

// Everything in the work directory came out of this archive (it was empty when
// the run began): none of it may go into the next one.
void emptyWorkDirectory() {
    if (services::anyMatching("*.*")) services::deleteMatching("*.*");
}

// The new archive holds exactly the members of its ARC; otherwise the archive
// is not converted, with what differs on an indented line.
bool matchesItsArc(ConversionState& state) {
    const std::string arc = state.target + "\\" + state.baseName + ".ARC";
    const std::string dwc = std::string(kWorkDirectory) + "\\" + state.baseName + ".DWC";
    const std::optional<std::string> difference = services::differenceFromArc(arc, dwc);
    if (!difference) return true;
    emptyWorkDirectory();
    reportNotConverted(state, "VERIFYING failed");
    printLine("    " + *difference);
    return false;
}

// The step before which the new archive is checked against its ARC.
constexpr std::size_t kCopyStep = 3;

}  // namespace

void convertArchive(ConversionState& state) {
    const std::string& name = state.baseName;
    if (!isSafeBaseName(name)) {
        reportNotConverted(state, "not a valid DOS name");
        return;
    }
    const Step steps[] = {
        {"UNarcing", "UNarcing " + name, "PKunpak " + state.target + "\\" + name},
        {"COMPRESSING", "COMPRESSING " + name, "DWC -M= " + name + " *.*"},
        // "INTEGRATY": misspelt on purpose, as the classic program printed it.
        {"CHECKING FILE INTEGRATY", "CHECKING FILE INTEGRATY", "DWC -T " + name},
        {"COPYING", "COPYING " + name + ".DWC to Original Subdirectory", "COPY *.dwc " + state.target + "\\"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (i == kCopyStep && !matchesItsArc(state)) return;
        printLine("");
        printLine(step.message);
        if (services::runCommand(step.commandLine) != 0) {
            emptyWorkDirectory();
            reportNotConverted(state, step.progressWord + " failed");
            return;
        }
    }
    services::deleteMatching("*.DWC");
}

}  // namespace conversion
