#include "conversion/conversion_plan.h"

#include "conversion/work_area.h"

namespace conversion {

std::vector<PlanStep> conversionPlan(std::string_view target, const std::string& baseName) {
    const std::string to(target);
    const std::string& name = baseName;
    return {
        {"UNarcing", "UNarcing " + name, StepKind::unpack, "PKunpak " + to + "\\" + name, {}},
        {"COMPRESSING", "COMPRESSING " + name, StepKind::command, "DWC -M= " + name + " *.*", {}},
        // "INTEGRATY": misspelt on purpose, as the classic program printed it.
        {"CHECKING FILE INTEGRATY", "CHECKING FILE INTEGRATY", StepKind::command, "DWC -T " + name, {}},
        {"VERIFYING", "", StepKind::verify, std::string(kWorkDirectory) + "\\" + name + ".DWC", to + "\\" + name + ".ARC"},
        {"COPYING", "COPYING " + name + ".DWC to Original Subdirectory", StepKind::command, "COPY *.dwc " + to + "\\", {}},
        {"deleting", "", StepKind::deleteNew, "*.DWC", {}},
    };
}

}  // namespace conversion
