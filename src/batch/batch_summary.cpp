/*
 * Adds up a batch's outcome and renders it as text. Each record or passed-over place handed to
 * add() is sorted at once into the counts and into two lists: reasons line by line, and unstarted
 * archives grouped by directory. lines() and dryRunLines() then build their text from that state
 * without changing it, and both end with what listLines() makes of the two lists. They can be
 * called at any point, but tell only what was added before.
 */
#include "batch/batch_summary.h"

namespace batch {

namespace {

std::string directories(std::size_t count) { return std::to_string(count) + (count == 1 ? " directory" : " directories"); }

}  // namespace

// A dry run's toConvert goes into the same count as converted, which dryRunLines() words as "would
// be converted".
void BatchSummary::add(const ArchiveRecord& record) {
    switch (record.status) {
        case ArchiveStatus::converted:
        case ArchiveStatus::toConvert:
            ++counts_.converted;
            counts_.arcBytes += record.arcBytes;
            counts_.dwcBytes += record.dwcBytes;
            if (record.status == ArchiveStatus::converted && record.dwcBytes > record.arcBytes) ++counts_.larger;
            return;
        case ArchiveStatus::skipped: ++counts_.skipped; return;
        case ArchiveStatus::notStarted:
            ++counts_.notConverted;
            // Only the last entry is compared, so a directory's records must come in a row: A, A,
            // B, A would give A 2, B 1, A 1.
            if (notStarted_.empty() || notStarted_.back().first != record.directory) notStarted_.push_back({record.directory, 0});
            ++notStarted_.back().second;
            return;
        case ArchiveStatus::notConverted:
        case ArchiveStatus::inTheWay:
        case ArchiveStatus::interrupted:
        case ArchiveStatus::notKept:
            ++counts_.notConverted;
            list_.push_back(record.arcPath() + ": " + record.reason);
            return;
    }
}

void BatchSummary::add(const PassedOver& place) {
    passedOver_.push_back(place);
    // Such a place is still handed out by passedOver(), but is neither counted nor listed.
    if (!place.counts) return;
    // All the place's archives are counted, yet they share one line in the list.
    counts_.notConverted += place.archives;
    list_.push_back(place.shown + ": " + place.reason);
}

std::vector<std::string> BatchSummary::listLines() const {
    std::vector<std::string> lines;
    // No heading when there is nothing to put under it.
    if (list_.empty() && notStarted_.empty()) return lines;
    lines.push_back("NOT converted:");
    for (const std::string& entry : list_) lines.push_back("  " + entry);
    for (const auto& [directory, count] : notStarted_) {
        // The directory's name ends in its separator; the list names the directory itself.
        std::string shown = directory;
        // The size test keeps the root "/" from becoming an empty name. "a.img::/" loses its slash
        // here and its "::" below, leaving "a.img".
        if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        if (shown.ends_with("::")) shown.resize(shown.size() - 2);
        lines.push_back("  " + shown + ": " + std::to_string(count) + " archive(s) not started - interrupted");
    }
    return lines;
}

std::vector<std::string> BatchSummary::lines(bool interrupted) const {
    const BatchCounts& c = counts_;
    std::vector<std::string> lines{std::to_string(c.converted) + " archive(s) converted, " + std::to_string(c.notConverted) +
                                   " NOT converted, " + std::to_string(c.skipped) + " skipped, in " + directories(c.directories) +
                                   (interrupted ? " - interrupted" : "")};
    if (c.converted > 0) {
        std::string bytes = std::to_string(c.arcBytes) + " bytes of ARC became " + std::to_string(c.dwcBytes) + " bytes of DWC";
        // Adding half the divisor rounds to the nearest percent: 47000 of 45000 is 4722500 /
        // 45000, so 104. The test keeps empty ARCs from dividing by zero.
        if (c.arcBytes > 0) bytes += " (" + std::to_string((c.dwcBytes * 100 + c.arcBytes / 2) / c.arcBytes) + "%)";
        lines.push_back(bytes + "; " + std::to_string(c.larger) + " DWC(s) larger than their ARC");
    }
    for (std::string& line : listLines()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> BatchSummary::dryRunLines() const {
    std::vector<std::string> lines{"Dry run: " + std::to_string(counts_.converted) + " archive(s) would be converted, " +
                                   std::to_string(counts_.notConverted) + " NOT, " + std::to_string(counts_.skipped) + " skipped, in " +
                                   directories(counts_.directories) + " - nothing changed"};
    for (std::string& line : listLines()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace batch
