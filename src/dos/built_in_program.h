#pragma once
// Programs linked into this executable, which the launcher runs without
// loading a program image (Session::runProgram, runProgramInPlace). kavren
// carries the interpreter and both archivers, so a command line of its run
// costs a fork instead of a new program's start-up (mapping the image and the
// C library's CPU detection, which a virtual machine makes slow).
//
// A launch whose program file is the host file a built-in was registered for
// (the same file, reached through any link) runs that built-in's main in a
// forked copy of this process, or in place in this process, started as the
// launcher starts every program (program_launch.h): its argv, working
// directory and environment; every caught signal back to its default action
// and the launcher's defaulted ones too, none blocked; the descriptors marked
// close-on-exec closed. Its exit status is main's; its C streams are flushed
// before it ends, and no destructor or exit handler of this process runs
// in it. A process that runs more than one thread starts the program file
// itself (a fork copies the calling thread only). Everything else holds as
// for a program started from its file: the shared state is reloaded
// afterwards, and a signal is passed on to it.

#include <filesystem>

namespace dos {

using ProgramMain = int (*)(int argc, char** argv);

// Makes `main` the built-in for the host program file `hostFile`: call at
// start-up, before the first launch. A file that does not exist is never run
// as a built-in.
void addBuiltInProgram(const std::filesystem::path& hostFile, ProgramMain main);

}  // namespace dos
