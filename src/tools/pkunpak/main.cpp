// kavren-pkunpak: the ARC unpacker, PKUNPAK.EXE on the DOS PATH.

#include "tools/pkunpak/pkunpak.h"

int main(int argc, char** argv) { return tools::pkunpak::programMain(argc, argv); }
