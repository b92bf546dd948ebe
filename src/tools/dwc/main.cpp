// kavren-dwc, DWC.EXE on the DOS PATH: writes, moves files into, tests,
// lists and extracts DWC archives.

#include "tools/dwc/dwc.h"

int main(int argc, char** argv) { return tools::dwc::programMain(argc, argv); }
