#pragma once
// The batch form, kavren [options] DIR...: every directory the walk finds
// (batch_directories.h) converted by the same run as a typed target, as the
// root of a drive of its own, by job processes (batch_job.h), up to -j of
// them at once: one per directory, in the walk's order, and once every
// directory has started, a free job joins a directory of the host whose
// archives are not all taken yet, sharing them with its jobs (each converts
// those it takes first: so a directory of many archives keeps every job
// busy). A diskette image is one job's. What the jobs report of a
// directory's archives is told one line per archive, in the directory's
// order, once its last job has ended (batch_lines.h, directory_records.h),
// and summed up (batch_summary.h). A DIR
// that names nothing to convert is a usage error, found before anything is
// done. Each job runs in a DOS home of its own inside the
// batch's home (jobs/1, jobs/2, ...: one per job slot, made on first use and
// kept like the home itself), so its work directory C:\ABCD1234, its scratch
// files, its DOS state and its home's lock are its own while the command
// lines stay exactly those of a typed run. The batch holds the lock of its
// own home for the whole batch, so no other run of that home, and so no
// other batch, uses those job homes meanwhile. With -o the DWCs go under the
// output directory instead, mirroring each DIR's tree (output_tree.h), and
// what the batch converts is only read.
//
// Ctrl-C: the first one is passed to the running jobs, which end their
// running commands as a typed run does and then stop before their next
// archive, putting everything back (location, work directory); no new job is
// started. The batch then prints what they did, naming what they broke off
// as interrupted and what was not started, and the summary, and ends with
// 130. A later Ctrl-C changes nothing, so that the jobs can clean up.

#include <string>

#include "batch/kavren_arguments.h"
#include "dos/session.h"

namespace batch {

// Returns the exit status: 0 when every archive was converted or skipped, 1
// when something that holds ARC archives was not converted, 2 when a job
// ended with a failure report or refused to start, or the batch could not
// start (a usage error, a log that cannot be opened, another run holds the
// home), 130 after Ctrl-C, 128 + N after a signal N that stops it.
int runBatch(dos::Session& session, const BatchOptions& options, const std::string& programName);

}  // namespace batch
