#pragma once
// One directory of a batch, as a job process of the batch runs it: the run
// of a typed target, with the target given, that stops at Ctrl-C, and then
// reports its counts to the batch at the end of its output (job_report.h).
// A job is kavren started by its batch as `kavren [--skip-existing] -- TARGET`
// with kBatchJobVariable set in its environment: a way in that no command
// line of a user reaches.

#include <functional>
#include <string>

#include "services/dos_run_services.h"

namespace batch {

// Set to "1" by the batch in a job's environment; the job takes it out of
// its own at once, so that nothing it starts sees it.
inline constexpr const char* kBatchJobVariable = "KAVREN_BATCH_JOB";

// Returns the run's exit status, as the report says it: the run's own, as
// `settle` (what the job still does with the run's result, such as putting
// its diskette image in place) makes it.
int runBatchJob(services::DosRunServices& services, const std::string& target, bool skipExisting,
                const std::function<int(int)>& settle);

}  // namespace batch
