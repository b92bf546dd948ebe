#include "batch/batch_output.h"

#include <unistd.h>

#include "services/console.h"
#include "terminal/terminal_capabilities.h"

namespace batch {

// The progress line is written over by the terminal's own sequence; a
// terminal that has none (TERM=dumb) gets no progress line.
BatchOutput::BatchOutput(bool quiet, bool progressLine, std::optional<LogFile> log)
    : quiet_(quiet), eraseLine_(progressLine ? terminal::eraseLineSequence(STDOUT_FILENO) : std::string()),
      progressLine_(progressLine && !quiet && !eraseLine_.empty()), log_(std::move(log)) {}

void BatchOutput::toScreen(const std::string& bytes) {
    if (!progress_.empty()) services::writeOut(eraseLine_);
    services::writeOut(bytes);
    if (!progress_.empty()) services::writeOut(progress_);
}

std::optional<std::string> BatchOutput::logError() const { return log_ ? log_->error() : std::nullopt; }

void BatchOutput::directoryDone(const std::string& transcript, const std::vector<std::string>& notices) {
    if (log_) log_->write(transcript);
    if (!quiet_) return toScreen(transcript);
    std::string lines;
    for (const std::string& notice : notices) lines += notice + "\r\n";
    if (!lines.empty()) toScreen(lines);
}

void BatchOutput::line(const std::string& text) {
    if (log_) log_->write(text + "\n");
    if (!quiet_) toScreen(text + "\r\n");
}

void BatchOutput::notice(const std::string& text) {
    if (log_) log_->write(text + "\n");
    toScreen(text + "\r\n");
}

void BatchOutput::summary(const std::string& text) {
    progress("");
    notice(text);
}

void BatchOutput::progress(const std::string& text) {
    if (!progressLine_ || (text.empty() && progress_.empty())) return;
    services::writeOut(eraseLine_ + text);
    progress_ = text;
}

std::string summaryLine(std::size_t converted, std::size_t notConverted, std::size_t skipped, std::size_t directories) {
    return std::to_string(converted) + " archive(s) converted, " + std::to_string(notConverted) + " NOT converted, " +
           std::to_string(skipped) + " skipped, in " + std::to_string(directories) +
           (directories == 1 ? " directory" : " directories");
}

std::string progressLine(std::size_t done, std::size_t directories, std::size_t converted) {
    return std::to_string(done) + " of " + std::to_string(directories) + " directories, " + std::to_string(converted) +
           " archives converted";
}

}  // namespace batch
