#pragma once
// What a job of a batch tells the batch when its directory is done: its
// status, one record per archive of its listing (archive_record.h): those
// it ran apart from those it did not get to, which another job sharing the
// directory may have run; and the lines that said why its run did not start. The job writes it after its
// last command has ended, as the end of its output, behind a line of its
// own that no program's output begins with (a control character leads it);
// the batch takes it off before the transcript is shown. Host names may hold
// any byte but NUL: the fields are escaped so that each record is one line.

#include <optional>
#include <string>
#include <vector>

#include "batch/archive_record.h"

namespace batch {

struct JobReport {
    int status = 0;                     // the job's exit status
    bool listed = false;                // its target was listed
    bool imagesLeftAsTheyWere = false;  // its diskette image kept none of its changes
    std::vector<ArchiveRecord> archives;     // those it ran (of a shared directory: those it took), in its listing's order
    std::vector<std::string> notices;        // the lines that said why its run did not start or list, as printed
    std::vector<ArchiveRecord> unreached{};  // those of its listing it did not get to: not started, or not converted
};

std::string encodeJobReport(const JobReport& report);

// Takes the report off the end of a job's output; nothing, and the output
// unchanged, when it holds none (a job killed before it could write one).
std::optional<JobReport> takeJobReport(std::string& output);

}  // namespace batch
