#pragma once
// One directory of a batch, as a job process of the batch runs it: the run
// of a typed target, with the target given, that stops at Ctrl-C, and then
// reports to the batch at the end of its output (job_report.h): one record
// per archive of its listing, with the host names of its ARC and DWC. A job
// is kavren started by its batch as `kavren [--skip-existing] [--output
// DRIVE] -- TARGET` with kBatchJobVariable set in its environment: a way in
// that no command line of a user reaches. With --output its DWCs go to that
// drive (output_tree.h), spelt as beside their ARCs (output_spelling.h).

#include <functional>
#include <string>

#include "conversion/conversion.h"
#include "services/dos_run_services.h"

namespace batch {

// Set to "1" by the batch in a job's environment; the job takes it out of
// its own at once, so that nothing it starts sees it.
inline constexpr const char* kBatchJobVariable = "KAVREN_BATCH_JOB";

// What became of a run once its diskette images were seen to: its status,
// and whether an image it changed was left as it was (none of its DWCs are
// in it).
struct SettledRun {
    int status = 0;
    bool imagesLeftAsTheyWere = false;
};

// Runs the conversion of `settings.target` (given). Returns the run's exit
// status, as the report says it: the run's own, as `settle` (what the job
// still does with the run's result: putting its diskette image in place, or
// leaving it) makes it.
int runBatchJob(services::DosRunServices& services, const conversion::RunSettings& settings,
                const std::function<SettledRun(int)>& settle);

}  // namespace batch
