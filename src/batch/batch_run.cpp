#include "batch/batch_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "batch/batch_directories.h"
#include "batch/batch_json.h"
#include "batch/batch_lines.h"
#include "batch/batch_output.h"
#include "batch/batch_summary.h"
#include "batch/directory_records.h"
#include "batch/dry_run.h"
#include "batch/job_process.h"
#include "batch/job_report.h"
#include "batch/log_file.h"
#include "batch/output_tree.h"
#include "dos/claim_set.h"
#include "dos/exit_status.h"
#include "dos/output_folder.h"
#include "options/option_parser.h"
#include "services/console.h"
#include "services/run_lock.h"

namespace batch {

namespace {

struct DirectoryRun;

struct RunningJob {
    DirectoryRun* directory = nullptr;
    std::size_t index = 0;  // which of its directory's jobs, from 0
    unsigned slot = 0;
    std::unique_ptr<JobProcess> process;
};

// A directory while its jobs run: one, or several that share its archives,
// each taking the ones no other took (dos/claim_set.h).
struct DirectoryRun {
    const BatchDirectory* directory = nullptr;
    std::optional<dos::ClaimSet> claims;  // when its archives may be shared out
    std::size_t running = 0;
    bool joinable = true;                 // false once a job that would have joined it could not start
    std::vector<std::string> outputs;     // each job's, in the order they started
    std::vector<int> statuses;
};

// What a job's transcript is headed with in the log and with -v: which
// directory its drive is, which its output drive (-o), and which of its jobs
// it was, when it had several.
std::string transcriptHeader(const BatchDirectory& directory, const std::string& drive, const std::string& outputDrive,
                             std::size_t job, std::size_t jobs) {
    std::string header = !directory.image.empty()      ? "Diskette image " + directory.shown + " as A:"
                         : !directory.hostPath.empty() ? "Directory " + directory.shown + " as " + drive
                                                       : "Directory " + directory.shown;
    if (!directory.output.empty()) header += ", its DWCs into " + directory.output + " as " + outputDrive;
    if (jobs > 1) header += " (job " + std::to_string(job + 1) + " of " + std::to_string(jobs) + ")";
    return header + "\r\n";
}

// Why a job's run refused to start, in one line: its notice ("OOPS - drive
// C: is full - make room there and try again") and the indented line after
// it (the host folder), as the batch says it.
std::string refusal(const std::vector<std::string>& notices) {
    std::string text = notices.front().starts_with("OOPS - ") ? notices.front().substr(7) : notices.front();
    for (std::size_t i = 1; i < notices.size(); ++i) {
        const std::size_t words = notices[i].find_first_not_of(' ');
        if (words != std::string::npos) text += " (" + notices[i].substr(words) + ")";
    }
    return text;
}

bool refused(const JobReport& report) { return report.status == dos::exitError && !report.listed && !report.notices.empty(); }

// An archive's JSON object (--json) and its count in the summary, told
// without a line of its own: a line of its directory, or the summary's list,
// names it.
void count(BatchOutput& output, BatchSummary& summary, const ArchiveRecord& record, bool dryRun) {
    if (output.json()) output.json(archiveJson(record, dryRun));
    summary.add(record);
}

// An archive's line, on the stream it belongs to, and the rest of what is told of it.
void tell(BatchOutput& output, BatchSummary& summary, const ArchiveRecord& record, bool dryRun) {
    if (const std::optional<BatchLine> line = archiveLine(record, dryRun)) {
        if (line->failure) output.failure(line->text);
        else output.line(line->text);
    }
    count(output, summary, record, dryRun);
}

// Why an archive the walk found there and its job does not name was not converted.
std::string unnamedReason(const JobReport& report) {
    if (report.status == dos::exitError) return "its run ended with a failure report";
    return report.listed ? "its run did not get to it" : "its directory could not be listed";
}

// Several jobs can share a directory of the host with two archives or more;
// a diskette image's (a private copy of the image per run) stays one job's.
bool shareable(const BatchDirectory& directory) { return !directory.hostPath.empty() && directory.archives.size() >= 2; }

class Batch {
public:
    Batch(dos::Session& session, const BatchOptions& options, BatchOutput& output, BatchSummary& summary)
        : session_(session), options_(options), output_(output), summary_(summary) {}

    void run(const std::vector<BatchDirectory>& directories) {
        directories_ = &directories;
        for (unsigned slot = options_.jobs; slot >= 1; --slot) freeSlots_.push_back(slot);
        showProgress();
        while (next_ < directories.size() || !running_.empty()) {
            startJobs();
            if (running_.empty()) break;
            std::vector<JobProcess*> jobs;
            for (const auto& job : running_) jobs.push_back(job->process.get());
            waitForJobs(jobs, [this] { return services::breakPending() && !stopping_; });
            if (services::breakPending() && !stopping_) interruptJobs();
            collectOutput();
        }
        // What Ctrl-C kept from starting.
        for (; next_ < directories.size(); ++next_) archives(directories[next_].archives, "");
    }

    bool brokenOff() const { return stopping_; }
    int status() const { return status_; }

private:
    // Each free job slot takes the next directory; once every directory has
    // started, a free slot joins the one with the most archives no job took
    // yet, while it has more of them than jobs.
    void startJobs() {
        while (!stopping_ && !freeSlots_.empty()) {
            if (next_ < directories_->size()) {
                startDirectory((*directories_)[next_], next_ + 1);
                ++next_;
            } else if (DirectoryRun* shared = directoryToJoin()) {
                if (startJob(*shared)) shared->joinable = false;  // it is not tried again
            } else {
                break;
            }
        }
    }

    void startDirectory(const BatchDirectory& directory, std::size_t number) {
        if (const std::optional<std::string> refused = makeOutputDirectory(directory)) return didNotRun(directory, *refused);
        auto run = std::make_unique<DirectoryRun>();
        run->directory = &directory;
        if (options_.jobs > 1 && shareable(directory)) {
            try {
                run->claims = dos::ClaimSet::create(static_cast<unsigned>(number));
            } catch (const std::exception&) {
                // Then one job converts it, as it would without -j.
            }
        }
        if (const std::optional<std::string> failure = startJob(*run)) {
            if (run->claims) run->claims->remove();
            return didNotRun(directory, "its job could not start: " + *failure);
        }
        directoriesRunning_.push_back(std::move(run));
    }

    // Nothing when the job started; else why not.
    std::optional<std::string> startJob(DirectoryRun& run) {
        const BatchDirectory& directory = *run.directory;
        auto job = std::make_unique<RunningJob>();
        job->directory = &run;
        job->index = run.outputs.size();
        job->slot = freeSlots_.back();
        try {
            job->process = std::make_unique<JobProcess>(
                session_, launchOf(directory, job->slot, run.claims ? run.claims->handle() : std::string()));
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        freeSlots_.pop_back();
        run.outputs.emplace_back();
        run.statuses.push_back(0);
        ++run.running;
        running_.push_back(std::move(job));
        return std::nullopt;
    }

    DirectoryRun* directoryToJoin() const {
        DirectoryRun* best = nullptr;
        std::size_t mostLeft = 0;
        for (const auto& run : directoriesRunning_) {
            if (!run->claims || !run->joinable) continue;
            const std::size_t archives = run->directory->archives.size();
            const std::size_t left = archives - std::min(archives, run->claims->claimed());
            if (left > run->running && left > mostLeft) {
                best = run.get();
                mostLeft = left;
            }
        }
        return best;
    }

    JobLaunch launchOf(const BatchDirectory& directory, unsigned slot, const std::string& claims) const {
        return {.hostDirectory = directory.hostPath, .image = directory.image, .dosTarget = directory.dosTarget, .slot = slot,
                .skipExisting = options_.skipExisting, .output = directory.output, .claims = claims};
    }

    // A directory whose job did not run through: each archive the walk
    // found there is named with the reason.
    void didNotRun(const BatchDirectory& directory, const std::string& reason) {
        output_.failure(directory.shown + ": NOT converted - " + reason);
        archives(directory.archives, reason);
        summary_.directoryDone();
        worsen(dos::exitError);
        ++done_;
        showProgress();
    }

    // The walk's records of a directory's archives, not started (no reason)
    // or not converted for the reason given.
    void archives(const std::vector<SelectedArchive>& selected, const std::string& reason) {
        for (const SelectedArchive& archive : selected) {
            ArchiveRecord record = archive.record;
            if (!reason.empty()) {
                record.status = ArchiveStatus::notConverted;
                record.reason = reason;
            }
            count(output_, summary_, record, false);
        }
    }

    // The first Ctrl-C goes on to every job; none is started after it.
    void interruptJobs() {
        stopping_ = true;
        for (const auto& job : running_) job->process->interrupt();
    }

    void collectOutput() {
        for (auto it = running_.begin(); it != running_.end();) {
            RunningJob& job = **it;
            DirectoryRun& run = *job.directory;
            if (job.process->readOutput(run.outputs[job.index])) {
                ++it;
                continue;
            }
            run.statuses[job.index] = job.process->wait();
            freeSlots_.push_back(job.slot);
            it = running_.erase(it);
            if (--run.running == 0) finish(run);
        }
    }

    // A directory all of whose jobs have ended: their transcripts, whole and
    // one after another, then a line per archive in the directory's order.
    void finish(DirectoryRun& run) {
        const BatchDirectory& directory = *run.directory;
        if (run.claims) run.claims->remove();
        std::vector<JobReport> reports;
        std::optional<int> endedEarly;  // the status of a job that wrote no report
        const std::string drive = std::string(1, driveOfItsOwn(session_)) + ":";
        const std::string outputDrive = std::string(1, outputDriveOf(session_, launchOf(directory, 0, ""))) + ":";
        for (std::size_t job = 0; job < run.outputs.size(); ++job) {
            std::optional<JobReport> report = takeJobReport(run.outputs[job]);
            output_.transcript(transcriptHeader(directory, drive, outputDrive, job, run.outputs.size()) + run.outputs[job]);
            if (report) reports.push_back(std::move(*report));
            else if (!endedEarly) endedEarly = run.statuses[job];
        }
        const std::string early = endedEarly ? "its job ended before it was done (status " + std::to_string(*endedEarly) + ")" : "";
        std::erase_if(directoriesRunning_, [&](const auto& running) { return running.get() == &run; });
        if (reports.empty()) return didNotRun(directory, early);

        summary_.directoryDone();
        ++done_;
        const bool ranAny = std::any_of(reports.begin(), reports.end(), [](const JobReport& report) { return !report.archives.empty(); });
        std::vector<std::string> refusals;
        for (const JobReport& report : reports) {
            if (ranAny || !refused(report)) continue;
            const std::string line = directory.shown + ": NOT converted - " + refusal(report.notices);
            if (std::find(refusals.begin(), refusals.end(), line) == refusals.end()) refusals.push_back(line);
        }
        for (const std::string& line : refusals) output_.failure(line);
        for (const ArchiveRecord& record : directoryRecords(directory, reports, endedEarly ? early : unnamedReason(reports.front()))) {
            if (record.status == ArchiveStatus::converted) ++converted_;
            tell(output_, summary_, record, false);
        }
        for (const JobReport& report : reports) {
            if (report.imagesLeftAsTheyWere)
                output_.failure(directory.shown + ": the image was left as it was - none of this run's DWCs are in it");
            if (report.status != dos::exitBreak && report.status != dos::exitSuccess) worsen(report.status);
        }
        if (endedEarly) worsen(dos::exitError);
        showProgress();
    }

    // The worse of two statuses: 2 over 1 over 0 (a signal's is the batch's own).
    void worsen(int directoryStatus) {
        const int severity = directoryStatus == dos::exitNotAllDone ? dos::exitNotAllDone : dos::exitError;
        if (severity > status_) status_ = severity;
    }

    void showProgress() { output_.progress(progressLine(done_, directories_ == nullptr ? 0 : directories_->size(), converted_)); }

    dos::Session& session_;
    const BatchOptions& options_;
    BatchOutput& output_;
    BatchSummary& summary_;
    const std::vector<BatchDirectory>* directories_ = nullptr;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    std::size_t converted_ = 0;
    std::vector<unsigned> freeSlots_;
    std::vector<std::unique_ptr<RunningJob>> running_;
    std::vector<std::unique_ptr<DirectoryRun>> directoriesRunning_;
    bool stopping_ = false;
    int status_ = dos::exitSuccess;
};

std::optional<LogFile> openLog(const BatchOptions& options, const std::string& programName, bool& failed) {
    if (!options.logFile) return std::nullopt;
    std::variant<LogFile, std::string> log = LogFile::appendingTo(*options.logFile);
    if (LogFile* opened = std::get_if<LogFile>(&log)) return std::move(*opened);
    services::writeError(programName + ": cannot open the log " + *options.logFile + ": " + std::get<std::string>(log) + "\n");
    failed = true;
    return std::nullopt;
}

Verbosity verbosityOf(const BatchOptions& options) {
    if (options.quiet) return Verbosity::quiet;
    return options.verbose ? Verbosity::verbose : Verbosity::normal;
}

// The lines of what the walk passed over, and their count in the summary.
void passedOver(const BatchDirectories& found, BatchOutput& output, BatchSummary& summary) {
    for (const PassedOver& place : found.passedOver) {
        const BatchLine line = passedOverLine(place);
        if (line.failure) output.failure(line.text);
        else output.line(line.text);
        summary.add(place);
    }
}

int dryRun(dos::Session& session, const BatchOptions& options, const BatchDirectories& found, BatchOutput& output) {
    BatchSummary summary;
    passedOver(found, output, summary);
    for (const BatchDirectory& directory : found.directories) {
        summary.directoryDone();
        for (const ArchiveRecord& record : dryRunOf(session, directory, options.skipExisting)) tell(output, summary, record, true);
    }
    output.summary(summary.dryRunLines());
    output.json(summaryJson(summary, true, false));
    if (output.logError()) return dos::exitError;
    return summary.anyNotConverted() ? dos::exitNotAllDone : dos::exitSuccess;
}

}  // namespace

int runBatch(dos::Session& session, const BatchOptions& options, const std::string& programName) {
    const services::Console console;  // catches Ctrl-C from here on
    BatchDirectories found = findBatchDirectories(session, options.directories, options.recursive);
    if (options.output && found.unusable.empty()) mirrorInto(found, *options.output, options.recursive);
    // A DIR that names nothing to convert is a usage error: nothing is done.
    if (!found.unusable.empty()) {
        std::string lines;
        for (std::size_t i = 0; i + 1 < found.unusable.size(); ++i)
            lines += programName + ": " + found.unusable[i].given + ": " + found.unusable[i].why + "\n";
        const UnusableDirectory& last = found.unusable.back();
        services::writeError(lines + options::usageErrorLines(programName, last.given + ": " + last.why));
        return dos::exitError;
    }
    bool logFailed = false;
    std::optional<LogFile> log = openLog(options, programName, logFailed);
    if (logFailed) return dos::exitError;
    BatchOutput output(programName, verbosityOf(options), options.json, !console.modes().outputRedirected, std::move(log));
    if (options.dryRun) return dryRun(session, options, found, output);

    // Held to the end; a dry run changes nothing and needs none.
    const std::optional<dos::HomeLock> lock = services::takeRunLock();
    if (!lock) {
        output.failure("another kavren run is using this DOS home - try again when it ends");
        return dos::exitError;
    }
    for (const std::string& line : services::removeRecordsOfDeadRuns(*lock)) output.line(line);
    if (options.output) {
        if (const std::optional<std::string> refused = dos::makeHostFolders(*options.output)) {
            output.failure("cannot make the output directory " + *options.output + ": " + *refused);
            return dos::exitError;
        }
    }

    BatchSummary summary;
    passedOver(found, output, summary);
    Batch batch(session, options, output, summary);
    batch.run(found.directories);
    output.summary(summary.lines(batch.brokenOff()));
    output.json(summaryJson(summary, false, batch.brokenOff()));
    if (output.logError())
        services::writeError(programName + ": cannot write the log " + *options.logFile + ": " + *output.logError() + "\n");

    // A signal sent to stop the batch (a closed output among them, even at its last line) is its end.
    if (services::stopSignal() != 0) return dos::exitStatusOfSignal(services::stopSignal());
    if (batch.brokenOff()) return dos::exitBreak;
    if (output.logError() || batch.status() == dos::exitError) return dos::exitError;
    return summary.anyNotConverted() || batch.status() != dos::exitSuccess ? dos::exitNotAllDone : dos::exitSuccess;
}

}  // namespace batch
