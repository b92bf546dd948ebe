#include "conversion/archive_converter.h"

#include <optional>

#include "conversion/conversion_plan.h"
#include "dos/dos_name.h"
#include "dos/exit_status.h"

namespace conversion {

namespace {

// Only DOS file-name characters reach a command line, whatever produced the
// listing.
bool isSafeBaseName(std::string_view baseName) {
    for (unsigned char c : baseName)
        if (!dos::isValidNameChar(c)) return false;
    return !baseName.empty();
}

ArchiveOutcome notConverted(services::RunServices& services, const std::string& baseName, std::string_view reason) {
    ArchiveOutcome outcome{ArchiveResult::notConverted, {"*** " + baseName + " NOT converted - " + std::string(reason)}, false};
    services.printLine("");
    services.printLine(outcome.notice.front());
    return outcome;
}

// Everything in the work directory came out of this archive (it was empty when
// the run began): none of it may go into the next one.
void emptyWorkDirectory(services::RunServices& services) {
    if (services.anyMatching("*.*")) services.deleteMatching("*.*");
}

// Carries out one step; what it came to when it failed.
std::optional<ArchiveOutcome> take(services::RunServices& services, const PlanStep& step, const std::string& baseName) {
    switch (step.kind) {
        case StepKind::command:
            if (const int status = services.runCommand(step.subject); status != dos::exitSuccess) {
                emptyWorkDirectory(services);
                ArchiveOutcome outcome = notConverted(services, baseName, step.name + " failed");
                outcome.endedByBreak = status == dos::exitBreak;
                return outcome;
            }
            return std::nullopt;
        case StepKind::verify:
            if (const std::optional<std::string> difference = services.differenceFromArc(step.against, step.subject)) {
                emptyWorkDirectory(services);
                ArchiveOutcome outcome = notConverted(services, baseName, step.name + " failed");
                outcome.notice.push_back("    " + *difference);
                services.printLine(outcome.notice.back());
                outcome.endedByBreak = services.breakPending();
                return outcome;
            }
            return std::nullopt;
        case StepKind::deleteNew:
            services.deleteMatching(step.subject);
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

ArchiveOutcome convertArchive(services::RunServices& services, std::string_view target, const std::string& baseName) {
    if (!isSafeBaseName(baseName)) return notConverted(services, baseName, "not a valid DOS name");
    for (const PlanStep& step : conversionPlan(target, baseName)) {
        if (!step.progress.empty()) {
            services.printLine("");
            services.printLine(step.progress);
        }
        if (std::optional<ArchiveOutcome> failed = take(services, step, baseName)) return *failed;
    }
    return {};
}

bool isAlreadyConverted(services::RunServices& services, std::string_view target, const std::string& baseName) {
    if (!isSafeBaseName(baseName)) return false;
    const std::string base = std::string(target) + "\\" + baseName;
    return services.anyMatching(base + ".DWC") && !services.differenceFromArc(base + ".ARC", base + ".DWC");
}

}  // namespace conversion
