#pragma once
// The exit statuses of every kavren program, spelt once: kavren (a typed
// run, a batch, a batch's job), the interpreter, the two archivers, and what
// the DOS layer reports of a program it ran.

#include <csignal>

namespace dos {

enum ExitStatus : int {
    // Everything asked was done.
    exitSuccess = 0,
    // The program ran to its end, but not everything was done: an archive
    // not converted or a directory not listed (kavren), a member or file that
    // failed (the archivers), a command that failed (the interpreter).
    exitNotAllDone = 1,
    // It stopped before its end or never began: a usage error, a failure
    // report, a refused start (another run holds the DOS home, a file of the
    // user's in the way), an archive that is missing or of another format.
    exitError = 2,
    // Why PKUNPAK could not read an archive, beyond its 1 (the conversion
    // reads these to say why an unpack failed): a member's data damaged or
    // encrypted with a password (or the archive's structure damaged), the
    // archive truncated, a member's method one it does not unpack.
    exitDamagedOrEncrypted = 3,
    exitTruncated = 4,
    exitUnsupportedMethod = 5,
    // Broken off with Ctrl-C: 128 + SIGINT, as a shell reports a program
    // that SIGINT ended.
    exitBreak = 128 + SIGINT,
    // A program whose wait saw neither an exit nor a signal (the wait itself
    // failed), as a shell reports a lost child.
    exitUnknown = 255,
};

// The status of a program that `signal` ended, as a shell reports it.
constexpr int exitStatusOfSignal(int signal) { return 128 + signal; }

}  // namespace dos
