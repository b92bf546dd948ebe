#include "tools/dwc/dwc.h"

#include "tools/dwc/command_line.h"
#include "tools/dwc/commands.h"

namespace tools::dwc {

int run(Program& program, const std::vector<std::string>& arguments) {
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
    case Action::help: program.out() << usageText(); return kSuccess;
    case Action::version: program.out() << "kavren-dwc " << KAVREN_VERSION << '\n'; return kSuccess;
    case Action::add:
    case Action::move: return runPack(line, program);
    case Action::test: return runTest(line, program);
    case Action::list: return runList(line, program);
    case Action::extract: return runExtract(line, program);
    }
    return kSuccess;
}

}  // namespace tools::dwc
