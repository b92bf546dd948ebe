#pragma once
// kavren-pkunpak as a library: one command line, run in this process, its
// messages written to the program's outputs (tools/common/program.h). The
// program's main() is programMain().

#include <string>
#include <vector>

#include "tools/common/program.h"

namespace tools::pkunpak {

inline constexpr Program::Identity kIdentity{.invokedAs = "", .dosName = "PKUNPAK", .hostName = "kavren-pkunpak"};

// Runs `arguments` (argv without the program's name); returns the exit status.
int run(Program& program, const std::vector<std::string>& arguments);

// The whole program (kavren-pkunpak), as its main() and as kavren's built-in
// (dos/built_in_program.h): its signal actions, outputs and exit status.
int programMain(int argc, char** argv);

}  // namespace tools::pkunpak
