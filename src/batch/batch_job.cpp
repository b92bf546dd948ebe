#include "batch/batch_job.h"

#include <algorithm>
#include <optional>

#include "batch/batch_directories.h"
#include "batch/job_report.h"
#include "conversion/conversion.h"
#include "dos/claim_set.h"
#include "dos/exit_status.h"
#include "services/failure_report.h"

namespace batch {

namespace {

// The entry a DOS path names in the job's target (a file, or a directory
// named like an archive), with its host name.
std::optional<dos::DirectoryEntry> entryAt(const dos::Session& session, const std::string& path) {
    const dos::Result<std::vector<dos::DirectoryEntry>> found = session.find(path, true, false);
    if (!found || found.value.empty()) return std::nullopt;
    return found.value.front();
}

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

ArchiveRecord recordOf(const dos::Session& session, const std::string& target, const std::string& baseName) {
    ArchiveRecord record;
    const std::string base = target + "\\" + baseName;
    const std::optional<dos::DirectoryEntry> arc = entryAt(session, base + ".ARC");
    record.arcName = arc ? arc->longName : baseName + ".ARC";
    record.arcBytes = arc ? arc->size : 0;
    const std::optional<dos::DirectoryEntry> dwc = entryAt(session, base + ".DWC");
    record.dwcName = dwc ? dwc->longName : baseName + ".DWC";
    record.dwcBytes = dwc ? dwc->size : 0;
    return record;
}

ArchiveRecord recordOf(const dos::Session& session, const std::string& target, const conversion::ArchiveRun& run) {
    ArchiveRecord record = recordOf(session, target, run.baseName);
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
    conversion::RunSettings settings{.target = target, .skipExisting = job.skipExisting};
    if (!job.claims.empty()) {
        settings.takes = [claims = dos::ClaimSet::named(job.claims)](const std::string& baseName) { return claims.claim(baseName); };
    }
    conversion::ConversionState state;
    const int status =
        services::runWithFailureReport(services, [&] { return conversion::runConversion(services, settings, state); });
    // The names and sizes are read before an image is put in place (or left).
    JobReport report{status, state.listed, false, {}, {}};
    const dos::Session& session = services.session();
    for (const conversion::ArchiveRun& run : state.archives) {
        ArchiveRecord record = recordOf(session, target, run);
        (record.status == ArchiveStatus::notStarted ? report.unreached : report.archives).push_back(std::move(record));
    }
    // A run that ended with a failure report, or before its listing, left
    // the rest of the directory's archives unconverted: each is named.
    if (status == dos::exitError || !state.listed) {
        for (const std::string& baseName : archivesIn(session, target)) {
            const auto recorded = [&](const conversion::ArchiveRun& run) { return run.baseName == baseName; };
            if (std::any_of(state.archives.begin(), state.archives.end(), recorded)) continue;
            ArchiveRecord record = recordOf(session, target, baseName);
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
