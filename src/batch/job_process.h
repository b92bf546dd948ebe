#pragma once
// One job of a batch as the batch starts it: kavren [--skip-existing] --
// TARGET with kBatchJobVariable in its environment (batch_job.h), run by the
// DOS layer as a process with its output piped back (dos/piped_process.h) in
// the DOS home of its job slot (jobs/1, jobs/2, ...). The job sees the batch's drives, but
// a drive C: of its own: a target on the batch's C: is reached under the last
// letter that is no drive of the batch, and a diskette image is the job's A:.

#include <functional>
#include <string>
#include <vector>

#include "dos/piped_process.h"
#include "dos/session.h"

namespace batch {

struct JobLaunch {
    std::string target;         // the DOS path the job converts, as the batch has it: "Z:\ARCS", "C:\OLD", "A:"
    std::string image;          // the host path of the image that is the job's A: (DiskImageFile::path), or empty
    unsigned slot = 0;          // its job slot, 1 on
    bool skipExisting = false;
};

class JobProcess {
public:
    // Throws std::runtime_error with a clear message when the job cannot be
    // started (no letter left for the batch's C:, the home cannot be made,
    // the program not started).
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

}  // namespace batch
