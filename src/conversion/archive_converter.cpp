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
    ArchiveOutcome outcome;
    outcome.result = ArchiveResult::notConverted;
    outcome.failure = reason;
    outcome.notice = {"*** " + baseName + " NOT converted - " + outcome.failure};
    services.printLine("");
    services.printLine(outcome.notice.front());
    return outcome;
}

// One indented line under the "NOT converted" line that says why.
void explain(services::RunServices& services, ArchiveOutcome& outcome, std::string_view reason) {
    outcome.notice.push_back("    " + std::string(reason));
    services.printLine(outcome.notice.back());
}

// PKUNPAK's exit statuses that name a reason (its --help lists them).
UnpackFailure unpackFailureOf(int status) {
    switch (status) {
    case dos::exitDamagedOrEncrypted: return UnpackFailure::damagedOrEncrypted;
    case dos::exitTruncated: return UnpackFailure::truncated;
    case dos::exitUnsupportedMethod: return UnpackFailure::unsupportedMethod;
    default: return UnpackFailure::none;
    }
}

// Everything in the work directory came out of this archive (it was empty when
// the run began): none of it may go into the next one.
void emptyWorkDirectory(services::RunServices& services) {
    if (services.anyMatching("*.*")) services.deleteMatching("*.*");
}

// Runs one command of the plan: its status, or that of the signal that
// stopped the run before it (a signal sent to stop the run starts no further
// command).
int runStepCommand(services::RunServices& services, const PlanStep& step) {
    if (const int stop = services.stopSignal(); stop != 0) return dos::exitStatusOfSignal(stop);
    return services.runCommand(step.subject);
}

// Carries out one step; what it came to when it failed. The check of the new
// DWC tells how many members it holds.
std::optional<ArchiveOutcome> take(services::RunServices& services, const PlanStep& step, const std::string& baseName,
                                   std::size_t& members) {
    switch (step.kind) {
        case StepKind::unpack:
        case StepKind::command:
            if (const int status = runStepCommand(services, step); status != dos::exitSuccess) {
                emptyWorkDirectory(services);
                ArchiveOutcome outcome = notConverted(services, baseName, step.name + " failed");
                outcome.endedByBreak = status == dos::exitBreak || services.stopSignal() != 0;
                if (step.kind == StepKind::unpack) outcome.unpackFailure = unpackFailureOf(status);
                if (outcome.unpackFailure != UnpackFailure::none)
                    explain(services, outcome, baseName + ".ARC: " + std::string(describe(outcome.unpackFailure)));
                return outcome;
            }
            return std::nullopt;
        case StepKind::verify: {
            const services::ArchiveCheck check = services.checkAgainstArc(step.against, step.subject);
            if (check.difference) {
                emptyWorkDirectory(services);
                ArchiveOutcome outcome = notConverted(services, baseName, step.name + " failed");
                outcome.difference = *check.difference;
                explain(services, outcome, outcome.difference);
                outcome.endedByBreak = services.breakPending();
                return outcome;
            }
            members = check.members;
            return std::nullopt;
        }
        case StepKind::deleteNew:
            services.deleteMatching(step.subject);
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string_view describe(UnpackFailure failure) {
    switch (failure) {
    case UnpackFailure::none: break;
    case UnpackFailure::damagedOrEncrypted: return "damaged, or encrypted with a password";
    case UnpackFailure::truncated: return "truncated";
    case UnpackFailure::unsupportedMethod: return "unsupported method";
    }
    return "";
}

ArchiveOutcome convertArchive(services::RunServices& services, std::string_view target, std::string_view destination,
                              const std::string& baseName) {
    if (!isSafeBaseName(baseName)) return notConverted(services, baseName, "not a valid DOS name");
    ArchiveOutcome converted;
    converted.replacedExisting = services.anyMatching(std::string(destination) + "\\" + baseName + ".DWC");
    for (const PlanStep& step : conversionPlan(target, destination, baseName)) {
        if (!step.progress.empty()) {
            services.printLine("");
            services.printLine(step.progress);
        }
        if (std::optional<ArchiveOutcome> failed = take(services, step, baseName, converted.members)) return *failed;
    }
    return converted;
}

ExistingDwc existingDwc(services::RunServices& services, std::string_view target, std::string_view destination,
                        const std::string& baseName) {
    if (!isSafeBaseName(baseName)) return {};
    const std::string dwc = std::string(destination) + "\\" + baseName + ".DWC";
    if (!services.anyMatching(dwc)) return {};
    const services::ArchiveCheck check = services.checkAgainstArc(std::string(target) + "\\" + baseName + ".ARC", dwc);
    if (check.difference) return {ExistingDwc::Kind::other, *check.difference, 0};
    return {ExistingDwc::Kind::holdsTheArcsMembers, {}, check.members};
}

}  // namespace conversion
