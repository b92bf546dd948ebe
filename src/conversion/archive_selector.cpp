#include "conversion/archive_selector.h"

#include "conversion/archive_converter.h"

namespace conversion {

namespace {

void record(ConversionState& state, const RunSettings& settings, const ArchiveOutcome& outcome) {
    switch (outcome.result) {
        case ArchiveResult::converted: ++state.converted; break;
        case ArchiveResult::skipped: ++state.skipped; break;
        case ArchiveResult::notConverted:
            state.notConverted.push_back(state.baseName);
            state.notices.insert(state.notices.end(), outcome.notice.begin(), outcome.notice.end());
            break;
    }
    // Only the batch form stops at Ctrl-C; the interactive run carries on.
    if (outcome.endedByBreak && settings.stopAtBreak) state.brokenOff = true;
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
    for (const std::string& baseName : archivesAmong(state.listing.entryLines())) {
        // A signal sent to stop the run stops a typed run too.
        if ((settings.stopAtBreak && (state.brokenOff || services.breakPending())) || services.stopSignal() != 0) {
            state.brokenOff = true;
            return;
        }
        state.baseName = baseName;
        services.printLine(state.baseName);
        if (settings.skipExisting && isAlreadyConverted(services, state.target, state.baseName)) {
            services.printLine("");
            services.printLine("SKIPPING " + state.baseName + " - " + state.baseName + ".DWC already holds every member of " +
                               state.baseName + ".ARC");
            record(state, settings, {ArchiveResult::skipped, {}, false});
            continue;
        }
        record(state, settings, convertArchive(services, state.target, state.baseName));
    }
}

}  // namespace conversion
