#pragma once
// What a batch tells of one archive, as one record: the facts every line
// that names the archive is made from (its line, the summary and its list
// of what was not converted, the dry run's line). A job builds the records
// of the archives it ran (batch_job.h) and sends them to the batch
// (job_report.h); the batch fills in where the archive lies, since a job
// knows only its drive. Nothing here depends on how archives are shared
// among jobs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace batch {

enum class ArchiveStatus {
    converted,     // its DWC stands beside it
    skipped,       // its DWC already held every member (--skip-existing)
    notConverted,  // a step failed, or its run did not get to it
    inTheWay,      // a file of its DWC's name stood there, and was left as it was (--skip-existing)
    interrupted,   // Ctrl-C (or a signal) broke it off: nothing of it was written
    notStarted,    // the batch stopped before it
    notKept,       // converted into a diskette image that was then left as it was
    toConvert,     // a dry run: it would be converted
};

struct ArchiveRecord {
    std::string directory;   // where it lies, as the batch names it, ending in its separator ("bbs/sub/"; "disk.img::")
    std::string arcName;     // the ARC's host name ("My Stuff.arc")
    std::string dwcName;     // its DWC's host name ("My Stuff.dwc"); empty when there is none to name
    std::string dwcDirectory;  // kavren -o: where its DWC goes, as the batch names it, ending in its
                               // separator ("dwcs/bbs/sub/"); empty: where it lies
    ArchiveStatus status = ArchiveStatus::converted;
    std::string reason;      // why it was not converted, in the batch's words
    std::size_t members = 0;     // converted or skipped: its DWC's
    std::uint64_t arcBytes = 0;
    std::uint64_t dwcBytes = 0;  // converted or skipped
    double seconds = 0;          // from its first step to its last
    bool replaced = false;       // converted (or, in a dry run, to be) over a DWC that stood there

    std::string arcPath() const { return directory + arcName; }
    std::string dwcPath() const { return (dwcDirectory.empty() ? directory : dwcDirectory) + dwcName; }
    // What the batch counts as converted (or, in a dry run, to be).
    bool done() const { return status == ArchiveStatus::converted || status == ArchiveStatus::skipped || status == ArchiveStatus::toConvert; }
};

}  // namespace batch
