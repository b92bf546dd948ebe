#pragma once
// One directory of a batch, as a job process of the batch runs it
// (kavren --batch-job TARGET): the run of a typed target, with the target
// given, that stops at Ctrl-C, and then reports its counts to the batch at
// the end of its output (job_report.h).

#include <string>

#include "services/dos_run_services.h"

namespace conversion {

// Returns the run's exit status, as the report says it.
int runBatchJob(services::DosRunServices& services, const std::string& target, bool skipExisting);

}  // namespace conversion
