#pragma once
// One directory of a batch, as a job process of the batch runs it
// (kavren --batch-job TARGET): the run of a typed target, with the target
// given, that stops at Ctrl-C, and then reports its counts to the batch at
// the end of its output (job_report.h).

#include <functional>
#include <string>

#include "services/dos_run_services.h"

namespace batch {

// Returns the run's exit status, as the report says it: the run's own, as
// `settle` (what the job still does with the run's result, such as putting
// its diskette image in place) makes it.
int runBatchJob(services::DosRunServices& services, const std::string& target, bool skipExisting,
                const std::function<int(int)>& settle);

}  // namespace batch
