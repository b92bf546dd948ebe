/*
 * Reads DWCOPT, parses the command line and passes it to the one command it names, whose exit
 * status becomes the result; help and version are answered here without opening an archive.
 * programMain() hands run() to runArchiver() as the function to call.
 */
#include "tools/dwc/dwc.h"

#include <cstdlib>

#include "options/option_parser.h"
#include "tools/dwc/command_line.h"
#include "tools/dwc/commands.h"

namespace tools::dwc {

int run(Program& program, const std::vector<std::string>& arguments) {
    // DWCOPT holds default options, as DOS archivers read theirs from the environment.
    const char* defaults = std::getenv("DWCOPT");
    // getenv() returns null for an unset variable, and a string_view must not be built from null.
    const CommandLine line = parseCommandLine(arguments, defaults != nullptr ? defaults : "");
    switch (line.action) {
    case Action::help: program.out() << usageText(program.name()); return dos::exitSuccess;
    case Action::version: program.out() << options::versionLine("kavren-dwc"); return dos::exitSuccess;
    case Action::add:
    case Action::move: return runPack(line, program);
    case Action::test: return runTest(line, program);
    case Action::list: return runList(line, program);
    case Action::extract: return runExtract(line, program);
    }
    return dos::exitSuccess;
}

int programMain(int argc, char** argv) { return runArchiver(argc, argv, kIdentity, run); }

}  // namespace tools::dwc
