#include "conversion/batch_job.h"

#include <algorithm>

#include "conversion/batch_directories.h"
#include "conversion/conversion.h"
#include "conversion/job_report.h"
#include "services/failure_report.h"

namespace conversion {

int runBatchJob(services::DosRunServices& services, const std::string& target, bool skipExisting,
                const std::function<int(int)>& settle) {
    const RunSettings settings{.target = target, .skipExisting = skipExisting, .stopAtBreak = true};
    ConversionState state;
    const int status =
        settle(services::runWithFailureReport(services, [&] { return runConversion(services, settings, state); }));
    JobReport report{status, state.listed, state.converted, state.notConverted.size(), state.skipped, state.notices};
    // A run that ended with a failure report, or before its listing, left
    // the rest of the directory's archives unconverted: the batch's summary
    // counts them too.
    if (status == services::exitFailure || !state.listed) {
        const std::size_t archives = archivesIn(services.session(), target).size();
        const std::size_t accounted = state.converted + state.skipped;
        if (archives > accounted) report.notConverted = std::max(report.notConverted, archives - accounted);
    }
    services.writeOut(encodeJobReport(report));
    return status;
}

}  // namespace conversion
