#include "conversion/archive_converter.h"

#include <iterator>
#include <optional>

#include "conversion/work_area.h"
#include "dos/dos_name.h"

namespace conversion {

namespace {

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

ArchiveOutcome notConverted(services::RunServices& services, const std::string& baseName, std::string_view reason) {
    ArchiveOutcome outcome{ArchiveResult::notConverted, {"*** " + baseName + " NOT converted - " + std::string(reason)}, false};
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
    case 3: return UnpackFailure::damagedOrEncrypted;
    case 4: return UnpackFailure::truncated;
    case 5: return UnpackFailure::unsupportedMethod;
    default: return UnpackFailure::none;
    }
}

// Everything in the work directory came out of this archive (it was empty when
// the run began): none of it may go into the next one.
void emptyWorkDirectory(services::RunServices& services) {
    if (services.anyMatching("*.*")) services.deleteMatching("*.*");
}

std::string arcPath(std::string_view target, const std::string& baseName) {
    return std::string(target) + "\\" + baseName + ".ARC";
}

// What differs between the new archive and its ARC; nothing when it holds
// exactly the ARC's members.
std::optional<std::string> differenceFromItsArc(services::RunServices& services, std::string_view target,
                                                const std::string& baseName) {
    const std::string dwc = std::string(kWorkDirectory) + "\\" + baseName + ".DWC";
    return services.differenceFromArc(arcPath(target, baseName), dwc);
}

constexpr std::size_t kUnpackStep = 0;
// The step before which the new archive is checked against its ARC.
constexpr std::size_t kCopyStep = 3;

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

ArchiveOutcome convertArchive(services::RunServices& services, std::string_view target, const std::string& baseName) {
    const std::string& name = baseName;
    if (!isSafeBaseName(name)) return notConverted(services, name, "not a valid DOS name");
    const std::string targetText(target);
    const Step steps[] = {
        {"UNarcing", "UNarcing " + name, "PKunpak " + targetText + "\\" + name},
        {"COMPRESSING", "COMPRESSING " + name, "DWC -M= " + name + " *.*"},
        // "INTEGRATY": misspelt on purpose, as the classic program printed it.
        {"CHECKING FILE INTEGRATY", "CHECKING FILE INTEGRATY", "DWC -T " + name},
        {"COPYING", "COPYING " + name + ".DWC to Original Subdirectory", "COPY *.dwc " + targetText + "\\"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (i == kCopyStep) {
            if (const std::optional<std::string> difference = differenceFromItsArc(services, target, name)) {
                emptyWorkDirectory(services);
                ArchiveOutcome outcome = notConverted(services, name, "VERIFYING failed");
                explain(services, outcome, *difference);
                outcome.endedByBreak = services.breakPending();
                return outcome;
            }
        }
        services.printLine("");
        services.printLine(step.message);
        if (const int status = services.runCommand(step.commandLine); status != 0) {
            emptyWorkDirectory(services);
            ArchiveOutcome outcome = notConverted(services, name, step.progressWord + " failed");
            outcome.endedByBreak = status == services::kEndedByBreak;
            if (i == kUnpackStep) outcome.unpackFailure = unpackFailureOf(status);
            if (outcome.unpackFailure != UnpackFailure::none) explain(services, outcome, name + ".ARC: " + std::string(describe(outcome.unpackFailure)));
            return outcome;
        }
    }
    services.deleteMatching("*.DWC");
    return {};
}

bool isAlreadyConverted(services::RunServices& services, std::string_view target, const std::string& baseName) {
    if (!isSafeBaseName(baseName)) return false;
    const std::string dwc = std::string(target) + "\\" + baseName + ".DWC";
    if (!services.anyMatching(dwc)) return false;
    if (services.differenceFromArc(arcPath(target, baseName), dwc)) return false;
    services.printLine("");
    services.printLine("SKIPPING " + baseName + " - " + baseName + ".DWC already holds every member of " + baseName + ".ARC");
    return true;
}

}  // namespace conversion
