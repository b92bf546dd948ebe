#pragma once
// The batch's other face, kavren --json: JSON Lines on standard output, made
// from the same records as its lines (archive_record.h) and the same counts
// as its summary (batch_summary.h). One object per archive, every one the
// batch knows of (those not started too), in the order of the lines, then
// one summary object:
//
//   {"type":"archive","arc_path":"bbs/My Stuff.arc","dwc_path":"bbs/My Stuff.dwc",
//    "status":"converted","reason":null,"members":2,"arc_bytes":32786,
//    "dwc_bytes":31522,"seconds":0.021,"replaced":false}
//   {"type":"summary","dry_run":false,"interrupted":false,"converted":3,
//    "not_converted":2,"skipped":1,"directories":2,"arc_bytes":45000,
//    "dwc_bytes":47000,"larger_dwcs":1,"passed_over":[{"path":"bbs/.stash",
//    "reason":"a hidden directory ...","archives":2}]}
//
// Paths as the lines name them (as the DIR was given; inside a diskette
// image: "disks/one.img::FOO.ARC"). The statuses: converted, skipped,
// not_converted, in_the_way, interrupted, not_started, not_kept; a dry run's:
// would_be_converted, would_be_skipped, would_be_in_the_way,
// would_not_be_converted. The reason is null for an archive converted or
// skipped; dwc_path names the DWC it has (converted, skipped, or one in the
// way) or, in a dry run, would have; it is null when it has none. passed_over lists every place the walk did not convert,
// notes among them (with 0 archives).

#include <string>

#include "batch/archive_record.h"
#include "batch/batch_summary.h"

namespace batch {

std::string archiveJson(const ArchiveRecord& record, bool dryRun);
std::string summaryJson(const BatchSummary& summary, bool dryRun, bool interrupted);

}  // namespace batch
