#pragma once
// kavren's command line: `kavren [--drive X:=DIR]...` for the interactive run,
// `kavren [options] DIR...` for a batch, read as GNU programs read theirs
// (options/option_parser.h). Only the words are read here; what they name is
// looked at by the run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

struct DriveArgument {
    char letter = 'A';          // upper case
    std::string hostDirectory;  // as given
};

struct BatchOptions {
    std::vector<std::string> directories;  // host paths, or DOS paths with a drive
    bool recursive = false;
    bool dryRun = false;
    bool skipExisting = false;
    bool quiet = false;
    bool verbose = false;  // the DOS transcript of each directory too
    unsigned jobs = 1;
    std::optional<std::string> logFile;  // a host path
    std::optional<std::string> output;   // -o: the directory the DWCs go under, a host path (a job's: its DOS path)
    bool json = false;                   // JSON Lines on standard output instead of the lines and the summary
};

struct KavrenArguments {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    std::string error;  // for usageError: what was wrong, in one line
    std::vector<DriveArgument> drives;
    BatchOptions batch;
};

KavrenArguments parseArguments(const std::vector<std::string>& arguments);

// The most jobs -j takes.
constexpr unsigned kMostJobs = 64;

}  // namespace batch
