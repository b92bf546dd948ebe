#pragma once
// Where the lines of a batch go, all with LF line ends. Standard output gets
// the batch's lines of what it did (one per archive, batch_lines.h) and the
// summary; with -v also each directory's DOS transcript, whole, once that
// directory is done (so two directories' lines never mix); with -q only the
// summary. Standard error gets every line that says what was not done
// (prefixed with the program's name), with -q too. The log, when there is
// one, gets everything, the transcripts included. On a terminal (and not
// -q) one progress line stays below what was printed, kept up to date.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/log_file.h"

namespace batch {

enum class Verbosity { quiet, normal, verbose };

class BatchOutput {
public:
    BatchOutput(std::string programName, Verbosity verbosity, bool json, bool progressLine, std::optional<LogFile> log);

    // A directory's DOS transcript as its job wrote it (CR LF line ends).
    void transcript(const std::string& text);
    // A line of what was done; a failure line, of what was not.
    void line(const std::string& text);
    void failure(const std::string& text);
    // The batch's last lines, shown with -q too; the progress line goes first.
    void summary(const std::vector<std::string>& lines);
    // Replaces the progress line; an empty text takes it away.
    void progress(const std::string& text);
    // With --json: whether the objects are wanted, and one of them, a line of its own.
    bool json() const { return json_; }
    void json(const std::string& object);

    // The first failed write to the log, in one line; nothing while it is fine.
    std::optional<std::string> logError() const;

private:
    void toScreen(int stream, const std::string& bytes);

    std::string programName_;
    Verbosity verbosity_;
    bool json_;
    std::string eraseLine_;  // the terminal's own, or none
    bool progressLine_;
    std::optional<LogFile> log_;
    std::string progress_;  // the progress line on the screen now
};

// "N of M directories, K archives converted"
std::string progressLine(std::size_t done, std::size_t directories, std::size_t converted);

}  // namespace batch
