#pragma once
// Test support: a signal at an exact moment of a program's work. The program
// is held at its start (a host shell announces its pid and waits at a gate);
// the test then releases it and watches it one system call at a time
// (ptrace), and sends the signal at the first stop at which a condition holds,
// for example "the hidden temporary file has bytes". So "in the middle of a
// copy" is a condition the test waits for, not a guess at timing.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

class HeldStart {
public:
    HeldStart();   // the gate and the pid file, in a temporary directory of their own
    ~HeldStart();  // opens the gate for good, so a held program never waits forever
    HeldStart(const HeldStart&) = delete;
    HeldStart& operator=(const HeldStart&) = delete;

    // Host shell commands that announce the shell's pid and wait at the gate;
    // "exec PROGRAM" belongs after them.
    std::string holdCommands() const;
    // `argv` run by a host shell that holds it first.
    std::vector<std::string> held(const std::vector<std::string>& argv) const;

    enum class Outcome {
        signalled,     // the condition held at a stop and the signal was sent
        endedFirst,    // the program ended before the condition held
        cannotTrace,   // ptrace is not allowed here (the program was let go)
        neverStarted,  // no program announced itself within 20 seconds
    };

    // Waits for the held program, releases it and lets it run one system call
    // at a time until `condition` holds at a stop; then sends `signal` to
    // `target` (0: the held program; a negative number: a process group) and
    // lets the program go on, untraced. SIGKILL ends it while it is still
    // traced: a program that is the test's child the test then waits for; one
    // that is another's (an interpreter kavren started) goes to its parent.
    [[nodiscard]] Outcome signalWhen(int signal, const std::function<bool()>& condition, pid_t target = 0);

private:
    TempDir directory_;
    int gate_ = -1;  // the write end of the gate, a FIFO held open for reading and writing
};

}  // namespace testing_support
