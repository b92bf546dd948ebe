#pragma once
// The archiver's commands. Each returns the exit status (tools/common/program.h:
// 0 success, 1 some member or file failed) and throws for a failure that
// ends it: tools::ToolError (its status: 2 for an archive not found, else 1),
// archive::FormatError or std::system_error (status 1), which Program::run
// reports in one line.

#include "tools/common/program.h"
#include "tools/dwc/command_line.h"

namespace tools::dwc {

int runPack(const CommandLine& line, Program& program);      // a, m, -M=
int runTest(const CommandLine& line, Program& program);      // t, -T
int runList(const CommandLine& line, Program& program);      // l, v
int runExtract(const CommandLine& line, Program& program);   // x, e

}  // namespace tools::dwc
