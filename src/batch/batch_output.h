#pragma once
// Where the lines of a batch go. The screen gets each directory's dialogue
// whole, once that directory is done (so two directories' lines never mix),
// or with -q only the lines that say what was not done, and the summary. The
// log, when there is one, gets everything, with LF line ends. On a terminal
// (and not -q) one progress line stays below what was printed, kept up to
// date.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/log_file.h"

namespace batch {

class BatchOutput {
public:
    BatchOutput(bool quiet, bool progressLine, std::optional<LogFile> log);

    // A directory's transcript as its job wrote it (CR LF line ends), and
    // the lines of it that said what was not done.
    void directoryDone(const std::string& transcript, const std::vector<std::string>& notices);
    // A line of the batch's own: a notice shows with -q too.
    void line(const std::string& text);
    void notice(const std::string& text);
    // The batch's last line, shown with -q too; the progress line goes first.
    void summary(const std::string& text);
    // Replaces the progress line; an empty text takes it away.
    void progress(const std::string& text);

    // The first failed write to the log, in one line; nothing while it is fine.
    std::optional<std::string> logError() const;

private:
    void toScreen(const std::string& bytes);

    bool quiet_;
    std::string eraseLine_;  // the terminal's own, or none
    bool progressLine_;
    std::optional<LogFile> log_;
    std::string progress_;  // the progress line on the screen now
};

// "N archive(s) converted, M NOT converted, K skipped, in D director(y/ies)"
std::string summaryLine(std::size_t converted, std::size_t notConverted, std::size_t skipped, std::size_t directories);
// "N of M directories, K archives converted"
std::string progressLine(std::size_t done, std::size_t directories, std::size_t converted);

}  // namespace batch
