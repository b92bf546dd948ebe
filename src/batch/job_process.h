#pragma once
// One job of a batch as the batch starts it: kavren [--skip-existing] --
// TARGET with kBatchJobVariable in its environment (batch_job.h), run by the
// DOS layer as a process with its output piped back (dos/piped_process.h) in
// the DOS home of its job slot (jobs/1, jobs/2, ...). The job sees the
// batch's drives, but a drive C: of its own, and converts one of:
//  - a host directory, as the root of a drive of its own (as DOS's SUBST
//    makes one: the first letter from D: on that is no drive of the batch),
//    so that no DOS path limit hides a directory however deep it lies;
//  - a diskette image, as its drive A:;
//  - a directory inside an image drive of the batch, by its DOS path (one
//    on the batch's C: under the last letter that is no drive of the batch).
// With -o (output_tree.h), the job also sees the directory its DWCs go to as
// a drive of its own, the next letter that is free, and is started as
// `kavren [--skip-existing] --output X: -- TARGET`.

#include <functional>
#include <string>
#include <vector>

#include "dos/piped_process.h"
#include "dos/session.h"

namespace batch {

struct JobLaunch {
    std::string hostDirectory;  // a host directory to convert as a drive of its own, or empty
    std::string image;          // the host path of the image that is the job's A: (DiskImageFile::path), or empty
    std::string dosTarget;      // else: the DOS path the job converts, as the batch has it: "C:\OLD", "B:\ARCS"
    unsigned slot = 0;          // its job slot, 1 on
    bool skipExisting = false;
    std::string output{};       // kavren -o: the host directory its DWCs go to; else empty
    std::string claims{};       // the handle of the claims it shares its directory by (dos/claim_set.h); empty: none
};

class JobProcess {
public:
    // Throws std::runtime_error with a clear message when the job cannot be
    // started (no letter left for its drive, the home cannot be made, the
    // program not started).
    JobProcess(const dos::Session& session, const JobLaunch& launch);

    // As dos::PipedProcess: what the job wrote since the last call (false once
    // it has ended), Ctrl-C to it, and its exit status.
    bool readOutput(std::string& output) { return process_.readOutput(output); }
    void interrupt() const { process_.interrupt(); }
    int wait() { return process_.wait(); }

private:
    friend void waitForJobs(const std::vector<JobProcess*>&, const std::function<bool()>&);
    dos::PipedProcess process_;
};

// Until one of the jobs has output or has ended, or `interrupted()` holds
// (dos::waitForOutput).
void waitForJobs(const std::vector<JobProcess*>& jobs, const std::function<bool()>& interrupted);

// The letter of a drive of its own for a directory: the first from D: on
// that is no drive of the batch, 0 when there is none. The dry run reads
// each directory under it too.
char driveOfItsOwn(const dos::Session& session);

// The letter of the drive over a job's output directory: the next free one
// after its drive of its own (a host directory's), else the first; 0 when
// there is none.
char outputDriveOf(const dos::Session& session, const JobLaunch& launch);

}  // namespace batch
