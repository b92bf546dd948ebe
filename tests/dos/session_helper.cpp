// Test helper: a child program of a DOS run (session_helper_main.cpp says
// what it does).

#include "session_helper_main.h"

int main(int argc, char** argv) { return sessionHelperMain(argc, argv); }
