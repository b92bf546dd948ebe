#include "batch/dry_run.h"

#include "conversion/archive_converter.h"
#include "conversion/archive_selector.h"
#include "dos/dos_name.h"
#include "services/dos_run_services.h"

namespace batch {

namespace {

// The base names of the archives the run will try in a directory: its
// selection over the name columns of the entries DIR lists there, in DIR's
// order (directories among them, "." and ".." first in a subdirectory).
std::vector<std::string> archivesIn(const dos::Session& session, const std::string& target) {
    std::vector<std::string> entryLines;
    const dos::Result<std::vector<dos::DirectoryEntry>> entries = session.find(target + "\\*.*", true);
    if (entries)
        for (const dos::DirectoryEntry& entry : entries.value) entryLines.push_back(dos::nameColumns(entry.dosName));
    return conversion::archivesAmong(entryLines);
}

}  // namespace

DryRunCounts dryRun(dos::Session& session, const std::vector<std::string>& targets, bool skipExisting, BatchOutput& output) {
    services::DosRunServices services(session);
    DryRunCounts counts;
    for (const std::string& target : targets) {
        output.line(target);
        for (const std::string& base : archivesIn(session, target)) {
            if (skipExisting && conversion::isAlreadyConverted(services, target, base)) {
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
