#pragma once
// The records of one directory's archives, from the reports of the jobs that
// converted it: one job, or several that shared its archives, each taking
// those no other had taken. Each archive gets one record, whichever job ran
// it, in the order the walk found the archives (the directory's listing
// order); any that a job found and the walk did not comes after them.

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_directories.h"
#include "batch/job_report.h"

namespace batch {

// `reports` holds one report per job of the directory that wrote one.
// An archive's record is that of the job that ran it; else that of a job
// that did not get to it (not started, or its run ended first); else the
// walk's, not converted for `reasonForTheRest`. Each record's place is the
// directory's.
std::vector<ArchiveRecord> directoryRecords(const BatchDirectory& directory, const std::vector<JobReport>& reports,
                                            const std::string& reasonForTheRest);

}  // namespace batch
