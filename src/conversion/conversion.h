#pragma once
// The conversion run: one pass through a fixed sequence of stages, with all
// of its state in one record. Every stage gets the run-time services
// (services/run_services.h) and nothing else of the outside world.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "conversion/archive_converter.h"
#include "services/run_services.h"

namespace conversion {

// The lines of one captured listing, numbered from 1.
class ListingTable {
public:
    void resize(std::size_t count) { lines_.assign(count, {}); }
    std::size_t size() const { return lines_.size(); }
    std::string& line(std::size_t number) { return lines_.at(number - 1); }
    const std::string& line(std::size_t number) const { return lines_.at(number - 1); }
    // The entry lines: those after the four header lines and before the trailer.
    std::span<const std::string> entryLines() const {
        return lines_.size() > 5 ? std::span(lines_).subspan(4, lines_.size() - 5) : std::span<const std::string>();
    }

private:
    std::vector<std::string> lines_;
};

// How a run is started: asked for its target at the prompt, or given one
// (one directory of a batch: kavren DIR...).
struct RunSettings {
    std::optional<std::string> target;  // given: no screen clearing, no question
    bool skipExisting = false;          // an existing DWC beside an ARC is never replaced
    std::optional<std::string> copyTo{};  // where the new DWCs go (a batch's output, kavren -o), by DOS path; else the target
    // Whether the run converts an archive of its listing, asked by base name
    // just before it would start it; unset: every one. Runs that share one
    // directory (a batch's jobs) each take the archives no other took; one
    // not taken is passed over, with nothing printed and nothing kept of it.
    std::function<bool(const std::string& baseName)> takes = nullptr;
};

// One archive of the run and what became of it.
struct ArchiveRun {
    std::string baseName;
    ArchiveOutcome outcome;
};

struct ConversionState {
    std::string startLocation;   // drive and directory current at start, as CD prints it
    std::string target;          // the directory or drive as typed (or given)
    ListingTable listing;        // the captured listing, when the listing command succeeded
    bool listed = false;
    std::string baseName;        // of the archive being converted

    // What the run did, archive by archive.
    std::size_t converted = 0;
    std::size_t skipped = 0;
    std::vector<std::string> notConverted;  // base names of the archives that failed or stood in the way
    std::vector<std::string> notices;       // every line printed that says something was not done
    std::vector<ArchiveRun> archives;       // every archive of the listing, in its order, not started ones too
    bool brokenOff = false;                 // Ctrl-C (or a signal that stops the run) stopped the run
};

// Runs the whole conversion once into `state` and returns the exit status:
// 0 when every archive was converted (or skipped), 1 when some were not or
// the target could not be listed, 2 when the run refused to start (another
// run holds the DOS home, the start directory holds a TEMP.$$$ of the
// user's, the work directory holds files of an earlier run), 130 when Ctrl-C
// stopped it after the archive it broke off (128 + the signal that stopped
// it). A RunError passes through to the caller; the state then holds what
// was done up to it.
int runConversion(services::RunServices& services, const RunSettings& settings, ConversionState& state);

// Prints a line that says something was not done, and keeps it among the
// run's notices.
void printNotice(services::RunServices& services, ConversionState& state, const std::string& line);

}  // namespace conversion
