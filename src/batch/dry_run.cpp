#include "batch/dry_run.h"

#include "batch/batch_directories.h"
#include "conversion/archive_converter.h"
#include "services/dos_run_services.h"

namespace batch {

DryRunCounts dryRun(dos::Session& session, const std::vector<std::string>& targets, bool skipExisting, BatchOutput& output) {
    services::DosRunServices services(session);
    DryRunCounts counts;
    for (const std::string& target : targets) {
        output.line(target);
        for (const std::string& base : archivesIn(session, target)) {
            if (skipExisting && conversion::existingDwc(services, target, base).kind == conversion::ExistingDwc::Kind::holdsTheArcsMembers) {
                output.line("    " + base + ".ARC skipped - " + base + ".DWC already holds every member of " + base + ".ARC");
                ++counts.skipped;
            } else {
                output.line("    " + base + ".ARC would be converted to " + base + ".DWC");
                ++counts.toConvert;
            }
        }
    }
    return counts;
}

std::string dryRunSummaryLine(const DryRunCounts& counts, std::size_t directories) {
    return "Dry run: " + std::to_string(counts.toConvert) + " archive(s) would be converted, " +
           std::to_string(counts.skipped) + " skipped, in " + std::to_string(directories) +
           (directories == 1 ? " directory" : " directories") + " - nothing changed";
}

}  // namespace batch
