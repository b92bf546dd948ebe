#include "batch/batch_job.h"

#include "batch/job_report.h"
#include "conversion/conversion.h"
#include "services/failure_report.h"

namespace batch {

int runBatchJob(services::DosRunServices& services, const std::string& target, bool skipExisting,
                const std::function<int(int)>& settle) {
    const conversion::RunSettings settings{.target = target, .skipExisting = skipExisting, .stopAtBreak = true};
    conversion::ConversionState state;
    const int status =
        settle(services::runWithFailureReport(services, [&] { return conversion::runConversion(services, settings, state); }));
    JobReport report{status, state.listed, state.converted, state.notConverted.size(), state.skipped, state.notices};
    services.writeOut(encodeJobReport(report));
    return status;
}

}  // namespace batch
