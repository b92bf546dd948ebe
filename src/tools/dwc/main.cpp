// kavren-dwc, DWC.EXE on the DOS PATH: writes, moves files into, tests,
// lists and extracts DWC archives.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "dos/staged_file.h"
#include "tools/dwc/command_line.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/locations.h"

namespace dwc_tool {

void printError(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "DWC: %s\n", message.c_str());
}

namespace {

int dispatch(const CommandLine& line) {
    switch (line.action) {
    case Action::help:
        std::fputs(usageText().c_str(), stdout);
        return kSuccess;
    case Action::version:
        std::printf("kavren-dwc %s\n", KAVREN_VERSION);
        return kSuccess;
    default:
        break;
    }
    dos::Session session;
    switch (line.action) {
    case Action::add:
    case Action::move: return runPack(line, session);
    case Action::test: return runTest(line, session);
    case Action::list: return runList(line, session);
    case Action::extract: return runExtract(line, session);
    default: return kSuccess;
    }
}

}  // namespace

}  // namespace dwc_tool

int main(int argc, char** argv) {
    using namespace dwc_tool;
    CommandLine line;
    try {
        const char* defaults = std::getenv("DWCOPT");
        line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaults ? defaults : "");
    } catch (const UsageError& error) {
        printError(std::string(error.what()) + " (DWC -? shows the commands)");
        return kUsageError;
    }
    // An interrupted pack or extract leaves no hidden temporary file behind
    // (one left in kavren's work directory would keep it from being removed).
    dos::StagedFile::removeOnTerminatingSignals();
    // A file-size limit (ulimit -f) makes a write fail, which the commands
    // clean up after, instead of killing the archiver mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    int status;
    try {
        status = dispatch(line);
    } catch (const std::exception& error) {
        printError(error.what());
        status = kFailure;
    }
    if (std::fflush(stdout) != 0 && status == kSuccess) status = kFailure;
    return status;
}
