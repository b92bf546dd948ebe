// kavren-command: the command interpreter, seen from DOS as C:\COMMAND.COM.

#include "shell/program_main.h"

int main(int argc, char** argv) { return shell::programMain(argc, argv); }
