#pragma once
// The wrapper around the conversion run: a RunError that leaves the run ends
// it with a one-line report, and a break at the prompt with "*Break*"; either
// way the user gets a key wait when the console is interactive.

#include <chrono>
#include <functional>
#include <source_location>
#include <string>

#include "dos/exit_status.h"
#include "services/run_error.h"
#include "services/run_services.h"

namespace services {

// How long the report stays before a key is taken: typing meanwhile is
// thrown away, so a key pressed for something else does not end it unread.
constexpr std::chrono::milliseconds kReadingPause{1000};

// Runs `run` and returns its exit status, or reports the error that ended it
// through `services` and returns dos::exitError (RunError) or dos::exitBreak (Ctrl-C
// at the prompt). The key wait pauses for `pause` first.
int runWithFailureReport(RunServices& services, const std::function<int()>& run,
                         std::chrono::milliseconds pause = kReadingPause);

// "XXXX:XXXX": the call site as segment and offset. The segment comes from the
// source file's name and the offset from the line and column, so a call site
// prints the same location on every run and different call sites differ.
std::string failureLocation(const std::source_location& where);

// The report line without its line ends, e.g.
// "File not found in module KAVREN   at address 1A2B:0798".
std::string failureLine(const RunError& error);

}  // namespace services
