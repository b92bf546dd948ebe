/*
 * Writes one archive's record, or the summary of a batch, as the text of a JSON object. The "type"
 * field tells the two apart, and a dry run changes the status words of an archive but not its
 * fields.
 */
#include "batch/batch_json.h"

#include "batch/json_writer.h"

namespace batch {

namespace {

// toConvert has one word because it belongs to dry runs alone. The switch has no default, and the
// empty text after it is reached just by a value outside the enum.
const char* statusName(ArchiveStatus status, bool dryRun) {
    switch (status) {
        case ArchiveStatus::converted: return "converted";
        case ArchiveStatus::toConvert: return "would_be_converted";
        case ArchiveStatus::skipped: return dryRun ? "would_be_skipped" : "skipped";
        case ArchiveStatus::notConverted: return dryRun ? "would_not_be_converted" : "not_converted";
        case ArchiveStatus::inTheWay: return dryRun ? "would_be_in_the_way" : "in_the_way";
        case ArchiveStatus::interrupted: return "interrupted";
        case ArchiveStatus::notStarted: return "not_started";
        case ArchiveStatus::notKept: return "not_kept";
    }
    return "";
}

// Whether the archive has a DWC to name: one made or kept, one in the way,
// or (a dry run) the one it would have.
bool hasDwc(const ArchiveRecord& record) {
    // A record can carry a DWC name and still fail this: one with the status notKept has a name,
    // but its dwc_path gets an empty text.
    return !record.dwcName.empty() && (record.done() || record.status == ArchiveStatus::inTheWay);
}

}  // namespace

// All fields are written for every status, so a reader finds the same keys each time.
std::string archiveJson(const ArchiveRecord& record, bool dryRun) {
    return JsonObject()
        .text("type", "archive")
        .text("arc_path", record.arcPath())
        .textOrNull("dwc_path", hasDwc(record) ? record.dwcPath() : "")
        .text("status", statusName(record.status, dryRun))
        .textOrNull("reason", record.reason)
        .number("members", record.members)
        .number("arc_bytes", record.arcBytes)
        .number("dwc_bytes", record.dwcBytes)
        .decimal("seconds", record.seconds, 3)
        .boolean("replaced", record.replaced)
        .str();
}

// The totals come from the summary as they are; nothing is added up here.
std::string summaryJson(const BatchSummary& summary, bool dryRun, bool interrupted) {
    const BatchCounts& counts = summary.counts();
    std::vector<JsonObject> passedOver;
    // Notes are listed along with the places that count. Their `counts` flag is not written, but a
    // note has 0 archives.
    for (const PassedOver& place : summary.passedOver())
        passedOver.push_back(JsonObject().text("path", place.shown).text("reason", place.reason).number("archives", place.archives));
    return JsonObject()
        .text("type", "summary")
        .boolean("dry_run", dryRun)
        .boolean("interrupted", interrupted)
        .number("converted", counts.converted)
        .number("not_converted", counts.notConverted)
        .number("skipped", counts.skipped)
        .number("directories", counts.directories)
        .number("arc_bytes", counts.arcBytes)
        .number("dwc_bytes", counts.dwcBytes)
        .number("larger_dwcs", counts.larger)
        .objects("passed_over", passedOver)
        .str();
}

}  // namespace batch
