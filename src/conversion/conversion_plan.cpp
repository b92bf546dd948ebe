/*
 * Lays out the steps for one archive as plain data and runs nothing itself. The new archive is
 * tested and checked against its ARC before the copy, and the delete comes last because the copy
 * reads from the work directory.
 */
#include "conversion/conversion_plan.h"

#include "conversion/work_area.h"

namespace conversion {

std::vector<PlanStep> conversionPlan(std::string_view target, std::string_view destination, const std::string& baseName) {
    const std::string from(target);
    const std::string to(destination);
    const std::string& name = baseName;
    // Compared as text: a:\ARCS against A:\ARCS counts as a different directory and is announced
    // as "Output Subdirectory".
    const std::string copiedTo = destination == target ? "Original Subdirectory" : "Output Subdirectory";
    return {
        {"UNarcing", "UNarcing " + name, StepKind::unpack, "PKunpak " + from + "\\" + name, {}},
        {"COMPRESSING", "COMPRESSING " + name, StepKind::command, "DWC -M= " + name + " *.*", {}},
        // "INTEGRATY": misspelt on purpose, as the classic program printed it.
        {"CHECKING FILE INTEGRATY", "CHECKING FILE INTEGRATY", StepKind::command, "DWC -T " + name, {}},
        {"VERIFYING", "", StepKind::verify, std::string(kWorkDirectory) + "\\" + name + ".DWC", from + "\\" + name + ".ARC"},
        {"COPYING", "COPYING " + name + ".DWC to " + copiedTo, StepKind::command, "COPY *.dwc " + to + "\\", {}},
        {"deleting", "", StepKind::deleteNew, "*.DWC", {}},
    };
}

}  // namespace conversion
