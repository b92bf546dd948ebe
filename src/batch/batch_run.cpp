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
#include "batch/dry_run.h"
#include "batch/job_process.h"
#include "batch/job_report.h"
#include "batch/log_file.h"
#include "batch/output_tree.h"
#include "dos/exit_status.h"
#include "dos/output_folder.h"
#include "options/option_parser.h"
#include "services/console.h"
#include "services/run_lock.h"

namespace batch {

namespace {

struct RunningJob {
    const BatchDirectory* directory = nullptr;
    unsigned slot = 0;
    std::unique_ptr<JobProcess> process;
    std::string output;
};

// What a job's transcript is headed with in the log and with -v: which
// directory its drive is, and which its output drive (-o).
std::string transcriptHeader(const BatchDirectory& directory, const std::string& drive, const std::string& outputDrive) {
    std::string header = !directory.image.empty()      ? "Diskette image " + directory.shown + " as A:"
                         : !directory.hostPath.empty() ? "Directory " + directory.shown + " as " + drive
                                                       : "Directory " + directory.shown;
    if (!directory.output.empty()) header += ", its DWCs into " + directory.output + " as " + outputDrive;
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

class Batch {
public:
    Batch(dos::Session& session, const BatchOptions& options, BatchOutput& output, BatchSummary& summary)
        : session_(session), options_(options), output_(output), summary_(summary) {}

    void run(const std::vector<BatchDirectory>& directories) {
        directories_ = &directories;
        for (unsigned slot = options_.jobs; slot >= 1; --slot) freeSlots_.push_back(slot);
        showProgress();
        while (next_ < directories.size() || !running_.empty()) {
            while (!stopping_ && !freeSlots_.empty() && next_ < directories.size()) start(directories[next_++]);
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
    void start(const BatchDirectory& directory) {
        auto job = std::make_unique<RunningJob>();
        job->directory = &directory;
        job->slot = freeSlots_.back();
        if (const std::optional<std::string> refused = makeOutputDirectory(directory)) return didNotRun(directory, *refused);
        try {
            job->process = std::make_unique<JobProcess>(
                session_, launchOf(directory, job->slot));
        } catch (const std::exception& error) {
            didNotRun(directory, std::string("its job could not start: ") + error.what());
            return;
        }
        freeSlots_.pop_back();
        running_.push_back(std::move(job));
    }

    JobLaunch launchOf(const BatchDirectory& directory, unsigned slot) const {
        return {.hostDirectory = directory.hostPath, .image = directory.image, .dosTarget = directory.dosTarget, .slot = slot,
                .skipExisting = options_.skipExisting, .output = directory.output};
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
        const BatchDirectory& directory = *job.directory;
        std::optional<JobReport> report = takeJobReport(job.output);
        const std::string drive = std::string(1, driveOfItsOwn(session_)) + ":";
        const std::string outputDrive = std::string(1, outputDriveOf(session_, launchOf(directory, job.slot))) + ":";
        output_.transcript(transcriptHeader(directory, drive, outputDrive) + job.output);
        if (!report) return didNotRun(directory, "its job ended before it was done (status " + std::to_string(exitStatus) + ")");
        summary_.directoryDone();
        ++done_;
        if (report->status == dos::exitError && !report->listed && !report->notices.empty())
            output_.failure(directory.shown + ": NOT converted - " + refusal(report->notices));
        for (ArchiveRecord& record : report->archives) {
            record.directory = placeIn(directory, "");
            record.dwcDirectory = dwcDirectoryOf(directory);
            if (record.status == ArchiveStatus::converted) ++converted_;
            tell(output_, summary_, record, false);
        }
        // An archive the walk found that the job does not name (its drive
        // could not be listed) was not converted either.
        for (const SelectedArchive& archive : directory.archives) {
            const auto named = [&](const ArchiveRecord& record) { return record.arcName == archive.record.arcName; };
            if (std::any_of(report->archives.begin(), report->archives.end(), named)) continue;
            ArchiveRecord record = archive.record;
            record.status = ArchiveStatus::notConverted;
            record.reason = unnamedReason(*report);
            tell(output_, summary_, record, false);
        }
        if (report->imagesLeftAsTheyWere)
            output_.failure(directory.shown + ": the image was left as it was - none of this run's DWCs are in it");
        if (report->status != dos::exitBreak && report->status != dos::exitSuccess) worsen(report->status);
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
