#pragma once
// The lines a batch prints of what it did, made from its records alone
// (archive_record.h, batch_directories.h PassedOver), the same for the
// screen and the log, a real run and a dry run. Each line names an archive
// by host path as the batch names its directory; a line that says what was
// not done is a failure line, for standard error.
//
//   bbs/games.arc -> games.dwc: 2 member(s), 32786 -> 33210 bytes (101%), 0.05 s
//   bbs/old.arc -> old.dwc: 3 member(s), 900 -> 870 bytes (97%), 0.02 s, replaced the old.dwc that was there
//   bbs/done.arc -> done.dwc: skipped, it already holds every member
//   bbs/broken.arc: NOT converted - damaged, or encrypted with a password
//   bbs/games.arc -> games.dwc: would be converted              (a dry run)
//   bbs/old.arc -> old.dwc: would replace the old.dwc that is there
//   bbs/games.arc -> dwcs/bbs/games.dwc: 2 member(s), ...       (-o dwcs)

#include <optional>
#include <string>

#include "batch/archive_record.h"
#include "batch/batch_directories.h"

namespace batch {

struct BatchLine {
    std::string text;
    bool failure = false;  // says what was not done
};

// Nothing for an archive not started: the summary names those.
std::optional<BatchLine> archiveLine(const ArchiveRecord& record, bool dryRun);

// "bbs/.stash: NOT converted - a hidden directory ...", or a note: "bbs/link: a symbolic link ...".
BatchLine passedOverLine(const PassedOver& place);

}  // namespace batch
