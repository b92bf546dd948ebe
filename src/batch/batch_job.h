#pragma once
// One directory of a batch, as a job process of the batch runs it: the run
// of a typed target, with the target given, that stops at Ctrl-C, and then
// reports to the batch at the end of its output (job_report.h): one record
// per archive of its listing (of those it took, when it shares the
// directory with other jobs), with the host names of its ARC and DWC. A job
// is kavren started by its batch as `kavren [--skip-existing] [--output
// DRIVE] -- TARGET` with kBatchJobVariable set in its environment: a way in
// that no command line of a user reaches. With --output its DWCs go to that
// drive (output_tree.h), spelt as beside their ARCs (output_spelling.h).

#include <functional>
#include <optional>
#include <string>

#include "conversion/conversion.h"
#include "services/dos_run_services.h"

namespace batch {

// Set to "1" by the batch in a job's environment; the job takes it out of
// its own at once, so that nothing it starts sees it.
inline constexpr const char* kBatchJobVariable = "KAVREN_BATCH_JOB";
// Set by the batch when the job shares its directory with other jobs: the
// handle of the claims (dos/claim_set.h) by which each takes its archives.
// Taken out at once too.
inline constexpr const char* kSharedArchivesVariable = "KAVREN_BATCH_CLAIMS";

// What a job converts: its target, where its DWCs go, and whether it shares
// the target.
struct JobSettings {
    std::string target;
    bool skipExisting = false;
    std::optional<std::string> output{};  // the DOS path its DWCs go to (kavren -o); unset: the target
    std::string claims{};                 // the handle of the claims it takes its archives by; empty: it takes every one
};

// What became of a run once its diskette images were seen to: its status,
// and whether an image it changed was left as it was (none of its DWCs are
// in it).
struct SettledRun {
    int status = 0;
    bool imagesLeftAsTheyWere = false;
};

// Returns the run's exit status, as the report says it: the run's own, as
// `settle` (what the job still does with the run's result: putting its
// diskette image in place, or leaving it) makes it. A job that shares its
// directory converts only the archives it claims first, and reports those
// as what it ran; the ones it did not get to (not started after a stop, not
// reached after a failure report) it reports apart, since another job may
// have run them.
int runBatchJob(services::DosRunServices& services, const JobSettings& job, const std::function<SettledRun(int)>& settle);

}  // namespace batch
