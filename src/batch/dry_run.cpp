#include "batch/dry_run.h"

#include "batch/batch_directories.h"
#include "services/archive_check.h"

namespace batch {

namespace {

// BASE.DWC beside BASE.ARC holds exactly its members: the check the run
// makes before it skips an archive.
bool isConverted(dos::Session& session, const std::string& target, const std::string& base) {
    const std::string dwc = target + "\\" + base + ".DWC";
    const std::optional<dos::FileIdentity> there = session.resolve(dwc).value.identity;
    return there && !services::differenceFromArc(session, target + "\\" + base + ".ARC", dwc);
}

}  // namespace

DryRunCounts dryRun(dos::Session& session, const std::vector<std::string>& targets, bool skipExisting, BatchOutput& output) {
    DryRunCounts counts;
    for (const std::string& target : targets) {
        output.line(target);
        for (const std::string& archive : archivesIn(session, target)) {
            const std::string base = archive.substr(0, archive.size() - 4);
            if (skipExisting && isConverted(session, target, base)) {
                output.line("    " + archive + " skipped - " + base + ".DWC already holds every member of " + archive);
                ++counts.skipped;
            } else {
                output.line("    " + archive + " would be converted to " + base + ".DWC");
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
