/*
 * Turns a JobLaunch into a running kavren process. start() picks what the job converts, trying the
 * host directory first, then the image, then the DOS path, and gathers the drive letters,
 * environment and arguments for dos::PipedProcess. The letters are worked out from the batch's
 * session, which is only read: nothing is reserved there, so the same question gets the same
 * letter for as long as its drives stay as they are.
 */
#include "batch/job_process.h"

#include <stdexcept>

#include "batch/batch_job.h"

namespace batch {

namespace {

// The first letter from `first` to Z: that is no drive of the batch; 0 when there is none.
char freeLetterFrom(const dos::Session& session, char first) {
    // Starting past Z tries nothing and gives 0.
    for (char letter = first; letter <= 'Z'; ++letter)
        if (!session.driveExists(letter)) return letter;
    return 0;
}

// The letter under which a job sees the batch's drive C: (its own C: is
// another): the last letter that is no drive of the batch.
char spareLetter(const dos::Session& session) {
    for (char letter = 'Z'; letter > 'C'; --letter)
        if (!session.driveExists(letter)) return letter;
    return 0;
}

// Runs in JobProcess's initializer, so when it throws, no JobProcess comes into being.
dos::PipedProcess start(const dos::Session& session, const JobLaunch& launch) {
    dos::ChildHome home{.slot = launch.slot, .drivesOf = &session, .driveCAs = 0, .driveAImage = launch.image,
                        .substitutes = {},
                        .environment = {std::string(kBatchJobVariable) + "=1"}};
    if (!launch.claims.empty()) home.environment.push_back(std::string(kSharedArchivesVariable) + "=" + launch.claims);
    std::string target;
    if (!launch.hostDirectory.empty()) {
        const char letter = driveOfItsOwn(session);
        if (letter == 0) throw std::runtime_error("no drive letter left for a drive of its own");
        home.substitutes.push_back({letter, launch.hostDirectory});
        target = std::string(1, letter) + ":";
    } else if (!launch.image.empty()) {
        target = "A:";
    } else {
        target = launch.dosTarget;
        // With Z: free, "C:\OLD" becomes "Z:\OLD"; only the letter changes.
        if (target[0] == 'C') {
            home.driveCAs = spareLetter(session);
            if (home.driveCAs == 0) throw std::runtime_error("no drive letter left for drive C:");
            target[0] = home.driveCAs;
        }
    }
    std::vector<std::string> arguments;
    if (launch.skipExisting) arguments.push_back("--skip-existing");
    if (!launch.output.empty()) {
        const char letter = outputDriveOf(session, launch);
        // The spare letter for C: is sought down from Z and this one up from D, so they meet when
        // a single letter is free. One letter cannot serve both, and the job is not started.
        if (letter == 0 || letter == home.driveCAs) throw std::runtime_error("no drive letter left for its output directory");
        home.substitutes.push_back({letter, launch.output});
        arguments.insert(arguments.end(), {"--output", std::string(1, letter) + ":"});
    }
    arguments.push_back("--");
    arguments.push_back(target);
    return dos::PipedProcess("kavren", arguments, home);
}

}  // namespace

JobProcess::JobProcess(const dos::Session& session, const JobLaunch& launch) : process_(start(session, launch)) {}

// Only addresses are passed on, so the jobs must stay alive and in place until this returns.
void waitForJobs(const std::vector<JobProcess*>& jobs, const std::function<bool()>& interrupted) {
    std::vector<dos::PipedProcess*> processes;
    for (JobProcess* job : jobs) processes.push_back(&job->process_);
    dos::waitForOutput(processes, interrupted);
}

char driveOfItsOwn(const dos::Session& session) { return freeLetterFrom(session, 'D'); }

char outputDriveOf(const dos::Session& session, const JobLaunch& launch) {
    if (launch.hostDirectory.empty()) return driveOfItsOwn(session);
    const char own = driveOfItsOwn(session);
    // With D and F free, the directory gets D and the output F. Without the test for 0, the search
    // would start at character 1, which is no drive letter.
    return own == 0 ? 0 : freeLetterFrom(session, static_cast<char>(own + 1));
}

}  // namespace batch
