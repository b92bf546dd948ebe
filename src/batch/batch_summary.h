#pragma once
// What a batch came to, summed up from its records: how many archives were
// converted, not converted and skipped, in how many directories; the bytes
// of the ARCs converted and of their DWCs, and how many DWCs came out larger
// than their ARC (the DWC format's dictionary is smaller than ARC's, so a
// collection of large mixed files may pack worse); and the list of
// everything not converted, by host path and reason. The archives a Ctrl-C
// kept from starting are listed by directory.
//
//   3 archive(s) converted, 2 NOT converted, 1 skipped, in 2 directories
//   45000 bytes of ARC became 47000 bytes of DWC (104%); 1 DWC(s) larger than their ARC
//   NOT converted:
//     bbs/broken.arc: damaged, or encrypted with a password
//     bbs/.old.arc: a hidden file (its name begins with a dot), which DOS does not list

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/archive_record.h"
#include "batch/batch_directories.h"

namespace batch {

// The batch's counts, as the summary sums them up.
struct BatchCounts {
    std::size_t converted = 0;     // (in a dry run: to be)
    std::size_t notConverted = 0;  // archives, those of the places passed over too
    std::size_t skipped = 0;
    std::size_t directories = 0;
    std::uint64_t arcBytes = 0;    // of the ARCs converted
    std::uint64_t dwcBytes = 0;    // of their DWCs
    std::size_t larger = 0;        // DWCs larger than their ARC
};

class BatchSummary {
public:
    void add(const ArchiveRecord& record);
    void add(const PassedOver& place);
    // A directory whose job ran, whatever came of it.
    void directoryDone() { ++counts_.directories; }
    // Something not converted that is no archive of a directory listed: a
    // directory whose job did not run (its archives are added besides).
    void notConverted(const std::string& shown, const std::string& reason) { list_.push_back(shown + ": " + reason); }

    // True when something that holds ARC archives was not converted.
    bool anyNotConverted() const { return counts_.notConverted > 0 || !list_.empty(); }

    std::vector<std::string> lines(bool interrupted) const;
    std::vector<std::string> dryRunLines() const;
    // What the lines say, for the batch's other face (--json).
    const BatchCounts& counts() const { return counts_; }
    const std::vector<PassedOver>& passedOver() const { return passedOver_; }

private:
    std::vector<std::string> listLines() const;

    BatchCounts counts_;
    std::vector<PassedOver> passedOver_;  // every place the walk passed over, notes too
    std::vector<std::string> list_;  // "path: reason", in the order met
    std::vector<std::pair<std::string, std::size_t>> notStarted_;  // by directory: how many
};

}  // namespace batch
