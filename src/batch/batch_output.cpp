/*
 * Sends each piece of batch text to the log, standard output or standard error, as verbosity and
 * JSON mode decide. Whatever goes through toScreen is put above the progress line, whose current
 * text is kept in progress_. In JSON mode the ordinary lines and the summary stay off standard
 * output, which is left to the objects.
 */
#include "batch/batch_output.h"

#include <unistd.h>

#include "services/console.h"
#include "terminal/terminal_capabilities.h"

namespace batch {

// The progress line is written over by the terminal's own sequence; a
// terminal that has none (TERM=dumb) gets no progress line.
BatchOutput::BatchOutput(std::string programName, Verbosity verbosity, bool json, bool progressLine, std::optional<LogFile> log)
    : programName_(std::move(programName)),
      verbosity_(verbosity),
      json_(json),
      eraseLine_(progressLine && !json ? terminal::eraseLineSequence(STDOUT_FILENO) : std::string()),
      progressLine_(progressLine && verbosity != Verbosity::quiet && !eraseLine_.empty()),
      log_(std::move(log)) {}

// Takes the progress line away, writes, then draws it again below. The bytes must end with a line
// feed, or the redrawn progress line would erase their last line.
void BatchOutput::toScreen(int stream, const std::string& bytes) {
    if (!progress_.empty()) services::writeOut(eraseLine_);
    if (stream == STDERR_FILENO) services::writeError(bytes);
    else services::writeOut(bytes);
    if (!progress_.empty()) services::writeOut(progress_);
}

std::optional<std::string> BatchOutput::logError() const { return log_ ? log_->error() : std::nullopt; }

void BatchOutput::transcript(const std::string& text) {
    const std::string lines = withLineFeeds(text);
    if (log_) log_->write(lines);
    if (verbosity_ == Verbosity::verbose) toScreen(json_ ? STDERR_FILENO : STDOUT_FILENO, lines);
}

void BatchOutput::line(const std::string& text) {
    if (log_) log_->write(text + "\n");
    if (verbosity_ != Verbosity::quiet && !json_) toScreen(STDOUT_FILENO, text + "\n");
}

void BatchOutput::failure(const std::string& text) {
    if (log_) log_->write(text + "\n");
    toScreen(STDERR_FILENO, programName_ + ": " + text + "\n");
}

// The progress line is cleared first, so toScreen finds progress_ empty and does not draw it again
// under the summary.
void BatchOutput::summary(const std::vector<std::string>& lines) {
    progress("");
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (log_) log_->write(text);
    if (!json_) toScreen(STDOUT_FILENO, text);
}

// Can bypass toScreen because JSON mode leaves eraseLine_ empty, which turns the progress line
// off.
void BatchOutput::json(const std::string& object) {
    if (json_) services::writeOut(object + "\n");
}

// Clearing a line that is not there writes nothing.
void BatchOutput::progress(const std::string& text) {
    if (!progressLine_ || (text.empty() && progress_.empty())) return;
    services::writeOut(eraseLine_ + text);
    progress_ = text;
}

std::string progressLine(std::size_t done, std::size_t directories, std::size_t converted) {
    return std::to_string(done) + " of " + std::to_string(directories) + " directories, " + std::to_string(converted) +
           " archives converted";
}

}  // namespace batch
