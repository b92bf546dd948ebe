#pragma once
// What a job of a batch tells the batch when its directory is done: the
// counts of its archives and the lines that said what was not done. The job
// writes it after its last command has ended, as the end of its output,
// behind a line of its own that no program's output begins with (a control
// character leads it); the batch takes it off before the transcript is shown.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace batch {

struct JobReport {
    int status = 0;                    // the job's exit status
    bool listed = false;               // its target was listed
    std::size_t converted = 0;
    std::size_t notConverted = 0;
    std::size_t skipped = 0;
    std::vector<std::string> notices;  // as printed, in order
};

std::string encodeJobReport(const JobReport& report);

// Takes the report off the end of a job's output; nothing, and the output
// unchanged, when it holds none (a job killed before it could write one).
std::optional<JobReport> takeJobReport(std::string& output);

}  // namespace batch
