#pragma once
// kavren --dry-run DIR...: what a batch would do with each archive of a
// directory, changing nothing: no command runs, no file is written, not even
// the scratch file; the archives are only read, for --skip-existing's check.
// It names exactly what the run will try (the walk's selection, which is the
// run's, batch_directories.h) and asks the run's own question of a DWC that
// stands there already (conversion/archive_converter.h existingDwc): the
// directory is read as the root of a drive of its own, as its job would
// convert it, so that the question has an answer at any depth. With -o the
// question is asked of the DWC in the output directory, when that is there
// (none is made).

#include <vector>

#include "batch/archive_record.h"
#include "batch/batch_directories.h"
#include "dos/session.h"

namespace batch {

// One record per archive of the directory: to convert (replacing a DWC that
// stands there), skipped, or in the way; or, when the directory cannot be
// read so, not converted with the reason.
std::vector<ArchiveRecord> dryRunOf(dos::Session& session, const BatchDirectory& directory, bool skipExisting);

}  // namespace batch
