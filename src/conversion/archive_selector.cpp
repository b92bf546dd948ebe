#include "conversion/archive_selector.h"

#include "conversion/archive_converter.h"

namespace conversion {

namespace {

void record(ConversionState& state, const std::string& baseName, const ArchiveOutcome& outcome) {
    switch (outcome.result) {
        case ArchiveResult::converted: ++state.converted; break;
        case ArchiveResult::skipped: ++state.skipped; break;
        case ArchiveResult::notConverted:
        case ArchiveResult::inTheWay:
            state.notConverted.push_back(baseName);
            state.notices.insert(state.notices.end(), outcome.notice.begin(), outcome.notice.end());
            break;
        case ArchiveResult::notStarted: break;
    }
    state.archives.push_back({baseName, outcome});
    if (outcome.endedByBreak) state.brokenOff = true;
}

// With --skip-existing, a DWC beside the ARC is never replaced: one that
// holds the ARC's members already is passed over, anything else is left as
// it was, in the way; nothing of the archive's plan runs for either.
std::optional<ArchiveOutcome> passedOver(services::RunServices& services, const std::string& target,
                                         const std::string& destination, const std::string& baseName) {
    const ExistingDwc existing = existingDwc(services, target, destination, baseName);
    if (existing.kind == ExistingDwc::Kind::none) return std::nullopt;
    ArchiveOutcome outcome;
    services.printLine("");
    if (existing.kind == ExistingDwc::Kind::holdsTheArcsMembers) {
        outcome.result = ArchiveResult::skipped;
        outcome.members = existing.members;
        services.printLine("SKIPPING " + baseName + " - " + baseName + ".DWC already holds every member of " + baseName + ".ARC");
        return outcome;
    }
    outcome.result = ArchiveResult::inTheWay;
    outcome.difference = existing.difference;
    outcome.notice = {"*** " + baseName + " NOT converted - " + baseName + ".DWC is in the way, and is left as it is",
                      "    " + existing.difference};
    for (const std::string& line : outcome.notice) services.printLine(line);
    return outcome;
}

// A signal sent to stop the run, or Ctrl-C noted between two archives.
bool stopping(services::RunServices& services, const ConversionState& state) {
    return state.brokenOff || services.breakPending() || services.stopSignal() != 0;
}

}  // namespace

bool isArchiveEntry(std::string_view line) { return line.size() >= 12 && line.substr(9, 3) == "ARC"; }

std::string baseNameOf(std::string_view nameField) {
    std::size_t blank = nameField.find(' ', 1);
    return std::string(nameField.substr(0, blank));
}

std::vector<std::string> archivesAmong(std::span<const std::string> entryLines) {
    std::vector<std::string> archives;
    // Position i examines entry line i.
    for (std::size_t i = 1; i <= entryLines.size(); ++i) {
        const std::string& line = entryLines[i - 1];
        if (!line.empty() && line.front() == '.') {
            // "." and ".." lead a subdirectory's entries: both are passed over.
            // A dot line anywhere later is passed over alone.
            if (i <= 2) i = 2;
            continue;
        }
        if (isArchiveEntry(line)) archives.push_back(baseNameOf(line.substr(0, 8)));
    }
    return archives;
}

void selectArchives(services::RunServices& services, const RunSettings& settings, ConversionState& state) {
    const std::string& destination = settings.copyTo ? *settings.copyTo : state.target;
    for (const std::string& baseName : archivesAmong(state.listing.entryLines())) {
        if (stopping(services, state)) {
            state.brokenOff = true;
            ArchiveOutcome notStarted;
            notStarted.result = ArchiveResult::notStarted;
            record(state, baseName, notStarted);
            continue;
        }
        if (settings.takes && !settings.takes(baseName)) continue;
        state.baseName = baseName;
        services.printLine(state.baseName);
        const auto start = std::chrono::steady_clock::now();
        std::optional<ArchiveOutcome> outcome;
        if (settings.skipExisting) outcome = passedOver(services, state.target, destination, baseName);
        if (!outcome) outcome = convertArchive(services, state.target, destination, baseName);
        outcome->took = std::chrono::steady_clock::now() - start;
        record(state, baseName, *outcome);
    }
}

}  // namespace conversion
