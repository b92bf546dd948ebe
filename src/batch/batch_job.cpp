#include "batch/batch_job.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "batch/batch_directories.h"
#include "batch/job_report.h"
#include "batch/output_spelling.h"
#include "conversion/conversion.h"
#include "dos/claim_set.h"
#include "dos/exit_status.h"
#include "services/failure_report.h"

namespace batch {

namespace {

// The entries of a directory of the job (its target, or its output: files,
// and directories named like an archive), with their host names, by DOS
// name: read once for every record, since a search reads the whole directory.
class TargetEntries {
public:
    TargetEntries(const dos::Session& session, const std::string& target) {
        dos::Result<std::vector<dos::DirectoryEntry>> found = session.find(target + "\\*.*", true, false);
        if (!found) return;
        for (dos::DirectoryEntry& entry : found.value) entries_.emplace(entry.dosName, std::move(entry));
    }

    const dos::DirectoryEntry* find(const std::string& dosName) const {
        const auto it = entries_.find(dosName);
        return it == entries_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, dos::DirectoryEntry> entries_;
};

// Why an archive was not converted, in the batch's words: what the unpacker
// said of it, else the step that failed and what the check found.
std::string reasonOf(const conversion::ArchiveOutcome& outcome, const std::string& dwcName) {
    if (outcome.result == conversion::ArchiveResult::inTheWay)
        return dwcName + " is in the way, and was left as it is (" + outcome.difference + ")";
    if (outcome.endedByBreak) return "interrupted";
    if (outcome.unpackFailure != conversion::UnpackFailure::none) return std::string(conversion::describe(outcome.unpackFailure));
    return outcome.failure + (outcome.difference.empty() ? "" : ": " + outcome.difference);
}

ArchiveStatus statusOf(const conversion::ArchiveOutcome& outcome) {
    switch (outcome.result) {
        case conversion::ArchiveResult::converted: return ArchiveStatus::converted;
        case conversion::ArchiveResult::skipped: return ArchiveStatus::skipped;
        case conversion::ArchiveResult::inTheWay: return ArchiveStatus::inTheWay;
        case conversion::ArchiveResult::notStarted: return ArchiveStatus::notStarted;
        case conversion::ArchiveResult::notConverted: break;
    }
    return outcome.endedByBreak ? ArchiveStatus::interrupted : ArchiveStatus::notConverted;
}

// The names and sizes of an archive's ARC, in the target, and its DWC,
// where the DWCs go.
struct JobEntries {
    const TargetEntries& arcs;
    const TargetEntries& dwcs;
};

ArchiveRecord recordOf(const JobEntries& entries, const std::string& baseName) {
    ArchiveRecord record;
    const dos::DirectoryEntry* arc = entries.arcs.find(baseName + ".ARC");
    record.arcName = arc ? arc->longName : baseName + ".ARC";
    record.arcBytes = arc ? arc->size : 0;
    const dos::DirectoryEntry* dwc = entries.dwcs.find(baseName + ".DWC");
    record.dwcName = dwc ? dwc->longName : baseName + ".DWC";
    record.dwcBytes = dwc ? dwc->size : 0;
    return record;
}

ArchiveRecord recordOf(const JobEntries& entries, const conversion::ArchiveRun& run) {
    ArchiveRecord record = recordOf(entries, run.baseName);
    const conversion::ArchiveOutcome& outcome = run.outcome;
    record.status = statusOf(outcome);
    if (!record.done()) record.dwcBytes = 0;
    if (record.status == ArchiveStatus::notStarted) record.reason = "not started: the run was interrupted";
    else if (!record.done()) record.reason = reasonOf(outcome, record.dwcName);
    record.members = outcome.members;
    record.seconds = outcome.took.count();
    record.replaced = outcome.replacedExisting;
    return record;
}

// Why the archives its run did not get to were not converted.
std::string unreachedReason(int status, const conversion::ConversionState& state) {
    if (status != dos::exitError && !state.listed) return "its directory could not be listed";
    if (state.listed) return "its run ended with a failure report";
    for (const std::string& notice : state.notices) {
        if (notice.starts_with("OOPS - ")) return "its run could not start: " + notice.substr(7);
    }
    return "its run ended with a failure report before its listing";
}

}  // namespace

int runBatchJob(services::DosRunServices& services, const JobSettings& job, const std::function<SettledRun(int)>& settle) {
    const std::string& target = job.target;
    conversion::RunSettings settings{.target = target, .skipExisting = job.skipExisting, .copyTo = job.output};
    if (!job.claims.empty()) {
        settings.takes = [claims = dos::ClaimSet::named(job.claims)](const std::string& baseName) { return claims.claim(baseName); };
    }
    conversion::ConversionState state;
    const int status =
        services::runWithFailureReport(services, [&] { return conversion::runConversion(services, settings, state); });
    // The names and sizes are read before an image is put in place (or left).
    JobReport report{status, state.listed, false, {}, {}};
    const dos::Session& session = services.session();
    if (job.output) spellAsBesideTheirArcs(session, target, *job.output, state.archives);
    const TargetEntries arcs(session, target);
    const std::optional<TargetEntries> output = job.output ? std::make_optional<TargetEntries>(session, *job.output) : std::nullopt;
    const JobEntries entries{arcs, output ? *output : arcs};
    for (const conversion::ArchiveRun& run : state.archives) {
        ArchiveRecord record = recordOf(entries, run);
        (record.status == ArchiveStatus::notStarted ? report.unreached : report.archives).push_back(std::move(record));
    }
    // A run that ended with a failure report, or before its listing, left
    // the rest of the directory's archives unconverted: each is named.
    if (status == dos::exitError || !state.listed) {
        for (const std::string& baseName : archivesIn(session, target)) {
            const auto recorded = [&](const conversion::ArchiveRun& run) { return run.baseName == baseName; };
            if (std::any_of(state.archives.begin(), state.archives.end(), recorded)) continue;
            ArchiveRecord record = recordOf(entries, baseName);
            record.status = state.brokenOff ? ArchiveStatus::notStarted : ArchiveStatus::notConverted;
            record.dwcBytes = 0;
            record.reason = state.brokenOff ? "not started: the run was interrupted" : unreachedReason(status, state);
            report.unreached.push_back(std::move(record));
        }
        report.notices = state.notices;
    }
    const SettledRun settled = settle(status);
    report.status = settled.status;
    report.imagesLeftAsTheyWere = settled.imagesLeftAsTheyWere;
    // What went into an image that was then left as it was is not there.
    if (settled.imagesLeftAsTheyWere) {
        for (ArchiveRecord& record : report.archives) {
            if (record.status != ArchiveStatus::converted) continue;
            record.status = ArchiveStatus::notKept;
            record.reason = "the image was left as it was, so its DWC is not in it";
        }
    }
    services.writeOut(encodeJobReport(report));
    return settled.status;
}

}  // namespace batch
