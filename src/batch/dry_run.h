#pragma once
// kavren --dry-run DIR...: what a batch would convert and what it would skip,
// changing nothing: no command runs, no file is written, not even the
// scratch file; the archives are only read, for --skip-existing's check. It
// names exactly what the run will try: the run's own selection
// (conversion/archive_selector.h) over the entries its listing shows, in
// their order, and the run's own check of an archive already converted.

#include <cstddef>
#include <string>
#include <vector>

#include "batch/batch_output.h"
#include "dos/session.h"

namespace batch {

struct DryRunCounts {
    std::size_t toConvert = 0;
    std::size_t skipped = 0;
};

// For each directory its line, then one indented line per ARC archive.
DryRunCounts dryRun(dos::Session& session, const std::vector<std::string>& targets, bool skipExisting, BatchOutput& output);

// "Dry run: N archive(s) would be converted, K skipped, in D director(y/ies) - nothing changed"
std::string dryRunSummaryLine(const DryRunCounts& counts, std::size_t directories);

}  // namespace batch
