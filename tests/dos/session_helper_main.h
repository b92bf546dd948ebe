#pragma once
// The test helper's whole program (session_helper_main.cpp), for its own
// main() and for the launch tests, which run it as a built-in too.

int sessionHelperMain(int argc, char** argv);
