#include "batch/batch_job.h"

#include <algorithm>

#include "batch/batch_directories.h"
#include "batch/job_report.h"
#include "conversion/conversion.h"
#include "services/failure_report.h"

namespace batch {

int runBatchJob(services::DosRunServices& services, const std::string& target, bool skipExisting,
                const std::function<int(int)>& settle) {
    const conversion::RunSettings settings{.target = target, .skipExisting = skipExisting};
    conversion::ConversionState state;
    const int status =
        settle(services::runWithFailureReport(services, [&] { return conversion::runConversion(services, settings, state); }));
    JobReport report{status, state.listed, state.converted, state.notConverted.size(), state.skipped, state.notices};
    // A run that ended with a failure report, or before its listing, left
    // the rest of the directory's archives unconverted: the batch's summary
    // counts them too.
    if (status == dos::exitError || !state.listed) {
        const std::size_t archives = archivesIn(services.session(), target).size();
        const std::size_t accounted = state.converted + state.skipped;
        if (archives > accounted) report.notConverted = std::max(report.notConverted, archives - accounted);
    }
    services.writeOut(encodeJobReport(report));
    return status;
}

}  // namespace batch
