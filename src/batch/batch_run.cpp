#include "batch/batch_run.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "batch/batch_directories.h"
#include "batch/batch_output.h"
#include "batch/dry_run.h"
#include "batch/job_process.h"
#include "batch/job_report.h"
#include "batch/log_file.h"
#include "dos/exit_status.h"
#include "services/console.h"
#include "services/failure_report.h"
#include "services/run_lock.h"

namespace batch {

namespace {

// What the batch's directories came to, and its exit status so far.
struct BatchTotals {
    std::size_t converted = 0;
    std::size_t notConverted = 0;
    std::size_t skipped = 0;
    std::size_t directories = 0;  // done, whatever the outcome
    int status = dos::exitSuccess;
    bool brokenOff = false;

    // The worse of the two: 2 over 1 over 0.
    void add(int directoryStatus) {
        if (directoryStatus == dos::exitBreak) {
            brokenOff = true;
        } else if (directoryStatus != dos::exitSuccess) {
            const int severity = directoryStatus == dos::exitNotAllDone ? dos::exitNotAllDone : dos::exitError;
            if (severity > status) status = severity;
        }
    }
};

// One directory to convert, or one diskette image, converted as drive A: of
// its job.
struct BatchWork {
    std::string name;            // what the batch's own lines call it: the DOS path, or the image as given
    std::string target;          // the DOS path the job converts
    std::string image;           // the host path of the job's drive A: (DiskImageFile::path), or empty
};

struct RunningJob {
    std::string target;
    unsigned slot = 0;
    bool image = false;  // a diskette image as the job's A:
    std::unique_ptr<JobProcess> process;
    std::string output;
};

class Batch {
public:
    Batch(dos::Session& session, const BatchOptions& options, BatchOutput& output)
        : session_(session), options_(options), output_(output) {}

    void run(const std::vector<std::string>& targets, const std::vector<DiskImageTarget>& images) {
        for (const std::string& target : targets) targets_.push_back({target, target, {}});
        for (const DiskImageTarget& image : images) targets_.push_back({image.given, "A:", image.image});
        for (unsigned slot = options_.jobs; slot >= 1; --slot) freeSlots_.push_back(slot);
        showProgress();
        while (next_ < targets_.size() || !running_.empty()) {
            while (!stopping_ && !freeSlots_.empty() && next_ < targets_.size()) start(targets_[next_++]);
            if (running_.empty()) break;
            std::vector<JobProcess*> jobs;
            for (const auto& job : running_) jobs.push_back(job->process.get());
            waitForJobs(jobs, [this] { return services::breakPending() && !stopping_; });
            if (services::breakPending() && !stopping_) interruptJobs();
            collectOutput();
        }
    }

    BatchTotals& totals() { return totals_; }

private:
    void start(const BatchWork& work) {
        auto job = std::make_unique<RunningJob>();
        job->target = work.name;
        job->image = !work.image.empty();
        job->slot = freeSlots_.back();
        try {
            job->process = std::make_unique<JobProcess>(
                session_, JobLaunch{.target = work.target, .image = work.image, .slot = job->slot, .skipExisting = options_.skipExisting});
        } catch (const std::exception& error) {
            output_.notice("*** " + work.name + " could not be converted - " + error.what());
            if (work.image.empty()) totals_.notConverted += archivesIn(session_, work.target).size();
            totals_.add(dos::exitError);
            ++totals_.directories;
            showProgress();
            return;
        }
        freeSlots_.pop_back();
        running_.push_back(std::move(job));
    }

    // The first Ctrl-C goes on to every job; none is started after it.
    void interruptJobs() {
        stopping_ = true;
        totals_.brokenOff = true;
        for (const auto& job : running_) job->process->interrupt();
    }

    void collectOutput() {
        for (auto it = running_.begin(); it != running_.end();) {
            RunningJob& job = **it;
            if (job.process->readOutput(job.output)) {
                ++it;
                continue;
            }
            finish(job, job.process->wait());
            freeSlots_.push_back(job.slot);
            it = running_.erase(it);
        }
    }

    void finish(RunningJob& job, int exitStatus) {
        std::optional<JobReport> report = takeJobReport(job.output);
        ++totals_.directories;
        // A job of an image says A:; the batch's reader is told which image that was.
        const std::string header = job.image ? "Diskette image " + job.target + " as A:" : std::string();
        const std::string transcript = header.empty() ? job.output : header + "\r\n" + job.output;
        if (!report) {
            std::vector<std::string> notices{"*** " + job.target + " - its job ended before it was done (status " +
                                             std::to_string(exitStatus) + ")"};
            output_.directoryDone(transcript + notices.front() + "\r\n", notices);
            totals_.add(dos::exitError);
        } else {
            std::vector<std::string> notices = report->notices;
            if (!notices.empty() && !header.empty()) notices.insert(notices.begin(), header);
            output_.directoryDone(transcript, notices);
            totals_.converted += report->converted;
            totals_.notConverted += report->notConverted;
            totals_.skipped += report->skipped;
            totals_.add(report->status);
        }
        showProgress();
    }

    void showProgress() { output_.progress(progressLine(totals_.directories, targets_.size(), totals_.converted)); }

    dos::Session& session_;
    const BatchOptions& options_;
    BatchOutput& output_;
    std::vector<BatchWork> targets_;
    std::size_t next_ = 0;
    std::vector<unsigned> freeSlots_;
    std::vector<std::unique_ptr<RunningJob>> running_;
    bool stopping_ = false;
    BatchTotals totals_;
};

void complain(const std::string& programName, const std::string& message) {
    std::fputs((programName + ": " + message + "\n").c_str(), stderr);
}

std::optional<LogFile> openLog(const BatchOptions& options, const std::string& programName, bool& failed) {
    if (!options.logFile) return std::nullopt;
    std::variant<LogFile, std::string> log = LogFile::open(*options.logFile);
    if (LogFile* opened = std::get_if<LogFile>(&log)) return std::move(*opened);
    complain(programName, "cannot open the log " + *options.logFile + ": " + std::get<std::string>(log));
    failed = true;
    return std::nullopt;
}

int exitStatus(const BatchTotals& totals, const BatchOutput& output) {
    // A signal sent to stop the batch (a closed output among them, even at its last line) is its end.
    if (services::stopSignal() != 0) return dos::exitStatusOfSignal(services::stopSignal());
    if (totals.brokenOff) return dos::exitBreak;
    if (output.logError()) return dos::exitError;
    return totals.status;
}

}  // namespace

int runBatch(dos::Session& session, const BatchOptions& options, const std::string& programName) {
    const services::Console console;  // catches Ctrl-C from here on
    bool logFailed = false;
    std::optional<LogFile> log = openLog(options, programName, logFailed);
    if (logFailed) return dos::exitError;
    BatchOutput output(options.quiet, !console.modes().outputRedirected, std::move(log));

    // Held to the end; a dry run changes nothing and needs none.
    const std::optional<dos::HomeLock> lock = options.dryRun ? std::nullopt : services::takeRunLock();
    if (!options.dryRun) {
        if (!lock) {
            output.line("");
            output.notice("OOPS - another kavren run is using this DOS home - try again when it ends");
            return dos::exitError;
        }
        for (const std::string& line : services::removeRecordsOfDeadRuns(*lock)) output.line(line);
    }

    const BatchDirectories directories = findBatchDirectories(session, options.directories, options.recursive);
    BatchTotals unlisted;
    for (const UnlistedDirectory& directory : directories.unlisted) {
        if (directory.notPlain) output.notice("OOPS - Retry - not a plain DOS path - no blanks , ; = + * ? or devices!");
        if (!directory.problem.empty()) output.notice("*** " + directory.given + " is " + directory.problem);
        output.notice("*** " + directory.given + " could not be listed - nothing converted");
        unlisted.add(dos::exitNotAllDone);
        ++unlisted.directories;
    }
    if (options.dryRun) {
        // A dry run reads only what this run's drives show: an image is no drive of it.
        for (const DiskImageTarget& image : directories.images)
            output.notice("*** " + image.given + " is a diskette image - a dry run does not look inside");
        const DryRunCounts counts = dryRun(session, directories.targets, options.skipExisting, output);
        output.summary(dryRunSummaryLine(counts, directories.targets.size() + directories.images.size() + unlisted.directories));
        return output.logError() ? dos::exitError : unlisted.status;
    }

    Batch batch(session, options, output);
    batch.run(directories.targets, directories.images);
    BatchTotals& totals = batch.totals();
    totals.directories += unlisted.directories;
    totals.add(unlisted.status);
    output.summary(summaryLine(totals.converted, totals.notConverted, totals.skipped, totals.directories));
    if (output.logError()) complain(programName, "cannot write the log " + *options.logFile + ": " + *output.logError());
    return exitStatus(totals, output);
}

}  // namespace batch
