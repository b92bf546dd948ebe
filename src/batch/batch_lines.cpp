/*
 * Turns one archive record or passed-over place into the text the batch prints, with a flag saying
 * whether it is a failure. archiveLine picks the wording by status and builds it from the small
 * helpers above it. Nothing is written here: the caller picks the stream by the flag.
 */
#include "batch/batch_lines.h"

#include <cstdio>

namespace batch {

namespace {

std::string sizes(const ArchiveRecord& record) {
    std::string text = std::to_string(record.arcBytes) + " -> " + std::to_string(record.dwcBytes) + " bytes";
    // Half the divisor is added so that the integer division rounds to nearest: 900 to 870 bytes
    // gives (87000 + 450) / 900 = 97. A size of 0 gets no percentage, as it would divide by zero.
    if (record.arcBytes > 0) text += " (" + std::to_string((record.dwcBytes * 100 + record.arcBytes / 2) / record.arcBytes) + "%)";
    return text;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", value);
    return text;
}

// Its DWC by name beside it, by path elsewhere (-o).
std::string towards(const ArchiveRecord& record) {
    return record.arcPath() + " -> " + (record.dwcDirectory.empty() ? record.dwcName : record.dwcPath()) + ": ";
}

}  // namespace

std::optional<BatchLine> archiveLine(const ArchiveRecord& record, bool dryRun) {
    switch (record.status) {
        case ArchiveStatus::converted:
            return BatchLine{towards(record) + std::to_string(record.members) + " member(s), " + sizes(record) + ", " +
                                 seconds(record.seconds) +
                                 (record.replaced ? ", replaced the " + record.dwcName + " that was there" : ""),
                             false};
        case ArchiveStatus::toConvert:
            return BatchLine{towards(record) + (record.replaced ? "would replace the " + record.dwcName + " that is there"
                                                                : std::string("would be converted")),
                             false};
        case ArchiveStatus::skipped:
            return BatchLine{towards(record) + (dryRun ? "would be skipped" : "skipped") + ", it already holds every member", false};
        case ArchiveStatus::notStarted: return std::nullopt;
        // These four leave the switch for the failure line below, the one wording that needs
        // record.reason.
        case ArchiveStatus::notConverted:
        case ArchiveStatus::inTheWay:
        case ArchiveStatus::interrupted:
        case ArchiveStatus::notKept: break;
    }
    return BatchLine{record.arcPath() + (dryRun ? ": would NOT be converted - " : ": NOT converted - ") + record.reason, true};
}

BatchLine passedOverLine(const PassedOver& place) {
    // Without counts the place is a mere note, so it stays out of the failures.
    if (!place.counts) return {place.shown + ": " + place.reason, false};
    return {place.shown + ": NOT converted - " + place.reason, true};
}

}  // namespace batch
