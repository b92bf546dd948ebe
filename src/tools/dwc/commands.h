#pragma once
// The archiver's commands. Each returns the exit status (0 success, 1
// failure) and throws ToolError, FormatError or std::system_error for a
// failure that ends it, which main() reports in one line.

#include <string>

#include "dos/session.h"
#include "tools/dwc/command_line.h"

namespace dwc_tool {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// Writes "DWC: message" to standard error, after what was printed before.
void printError(const std::string& message);

int runPack(const CommandLine& line, dos::Session& session);      // a, m, -M=
int runTest(const CommandLine& line, dos::Session& session);      // t, -T
int runList(const CommandLine& line, dos::Session& session);      // l, v
int runExtract(const CommandLine& line, dos::Session& session);   // x, e

}  // namespace dwc_tool
