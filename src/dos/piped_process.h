#pragma once
// A program of this installation (the one beside the running program,
// dos_home.h programDirectory()) started as a host process in a DOS home of
// its own, whose output comes back to its starter while it runs: how a batch
// runs its jobs.
//  - The home is made on first use as any home (DosHome::prepare), and its
//    drives are made those of the starter's session, except drive C:, which
//    is the home's own drive_c/ (the starter's C: can be seen under another
//    letter, `driveCAs`), drive A: when it is a diskette image
//    (`driveAImage`), and a drive that is no drive of the starter's, made
//    over a host directory from its root as DOS's SUBST makes one
//    (`substituteLetter`). The program starts at that C:\ with a DOS state of its
//    own: it joins no run of its starter, so its current drive and
//    directories, its work directory and the home's lock are its own.
//  - Its standard input is empty; its standard output and error come back,
//    together and in the order written, through one pipe.
//  - It runs in a process group of its own, so Ctrl-C typed at the terminal
//    reaches its starter alone, which decides what the program gets
//    (interrupt()). It starts with the default action for SIGINT, SIGQUIT,
//    SIGPIPE and SIGXFSZ and no signal blocked.

#include <functional>
#include <string>
#include <vector>

#include "dos/unique_fd.h"

namespace dos {

class Session;

// A drive made over a host directory from its root, as DOS's SUBST makes one.
struct SubstituteDrive {
    char letter = 'D';
    std::string hostRoot;  // the host path of a directory (relative to the working directory, or absolute)
};

// The DOS home a piped process runs in.
struct ChildHome {
    unsigned slot = 0;                   // jobs/<slot> in the starter's default home (its KAVREN_HOME)
    const Session* drivesOf = nullptr;   // whose drives it gets
    char driveCAs = 0;                   // the letter of the starter's C: in it; 0: none
    std::string driveAImage;             // the host path of an image file that is its drive A:
                                         // (DiskImageFile::path); empty: none
    std::vector<SubstituteDrive> substitutes;  // letters that are no drives of the starter's
    std::vector<std::string> environment;  // "NAME=value" entries it gets besides the starter's
};

class PipedProcess {
public:
    // Starts `program` (a program beside this one: "kavren") with `arguments`
    // (argv[1] on). Throws std::runtime_error with a clear message when the
    // home cannot be made or the program not started.
    PipedProcess(const std::string& program, const std::vector<std::string>& arguments, const ChildHome& home);
    ~PipedProcess();  // a process still running is waited for
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Appends what the process wrote since the last call, without waiting;
    // false once its output is closed (it has ended).
    bool readOutput(std::string& output);
    // SIGINT to its process group, as Ctrl-C at a terminal sends it to a
    // program in the foreground.
    void interrupt() const;
    // Waits for it to end: its exit status, 128 + the signal that ended it
    // (255 when the wait saw neither).
    int wait();

private:
    friend void waitForOutput(const std::vector<PipedProcess*>&, const std::function<bool()>&);
    int pid_ = -1;
    UniqueFd output_;  // the read end of its output pipe
    bool waited_ = false;
    int status_ = 0;
};

// Waits until one of the processes has output to read or has closed it, or
// until `interrupted()` is true. `interrupted()` is asked with SIGINT,
// SIGTERM, SIGHUP and SIGPIPE held off, and any of them ends the wait, so a
// Ctrl-C or a kill that comes just before the wait is never missed.
void waitForOutput(const std::vector<PipedProcess*>& processes, const std::function<bool()>& interrupted);

}  // namespace dos
