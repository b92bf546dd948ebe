#pragma once
// One job of a batch as a host process: a program of this installation (the
// one beside the running program, dos_home.h programDirectory()) started in a
// DOS home of its own, whose output comes back to its starter while it runs.
//  - The home is made on first use as any home (DosHome::prepare), and its
//    drives are made those of the starter's session, except drive C:, which
//    is the home's own drive_c/ (the starter's C: can be seen under another
//    letter, `driveCAs`), and drive A: when the job converts a diskette
//    image (`driveAImage`). The job starts at that C:\ with a DOS state of its
//    own: it joins no run of its starter, so its current drive and
//    directories, its work directory C:\ABCD1234 and the home's lock are its
//    own.
//  - Its standard input is empty; its standard output and error come back,
//    together and in the order written, through one pipe.
//  - It runs in a process group of its own, so Ctrl-C typed at the terminal
//    reaches its starter alone, which decides what the job gets
//    (interrupt()). It starts with the default action for SIGINT, SIGQUIT,
//    SIGPIPE and SIGXFSZ and no signal blocked.

#include <functional>
#include <string>
#include <vector>

namespace dos {

class Session;

struct JobLaunch {
    std::string program;                 // a program beside this one: "kavren"
    std::vector<std::string> arguments;  // argv[1] on
    unsigned homeSlot = 0;               // its DOS home (KAVREN_HOME): jobs/<homeSlot> in the starter's default home
    const Session* drivesOf = nullptr;   // whose drives the job gets
    char driveCAs = 0;                   // the letter of the starter's C: in the job; 0: none
    std::string driveAImage;             // the host path of an image file that is the job's drive A:
                                         // (DiskImageFile::path, kavren disks/*.img); empty: none
    std::vector<std::string> environment;  // "NAME=value" entries the job gets besides the starter's
};

class JobProcess {
public:
    // Throws std::runtime_error with a clear message when the home cannot be
    // made or the program not started.
    explicit JobProcess(const JobLaunch& launch);
    ~JobProcess();  // a job still running is waited for
    JobProcess(const JobProcess&) = delete;
    JobProcess& operator=(const JobProcess&) = delete;

    // Appends what the job wrote since the last call, without waiting; false
    // once the job's output is closed (it has ended).
    bool readOutput(std::string& output);
    // SIGINT to the job's process group, as Ctrl-C at a terminal sends it to
    // a program in the foreground.
    void interrupt() const;
    // Waits for the job to end: its exit status, 128 + the signal that ended
    // it (255 when the wait saw neither).
    int wait();

private:
    friend void waitForJobs(const std::vector<JobProcess*>&, const std::function<bool()>&);
    int pid_ = -1;
    int output_ = -1;  // the read end of the job's output pipe
    bool waited_ = false;
    int status_ = 0;
};

// Waits until one of the jobs has output to read or has closed it, or until
// `interrupted()` is true. `interrupted()` is asked with SIGINT, SIGTERM,
// SIGHUP and SIGPIPE held off, and any of them ends the wait, so a Ctrl-C or
// a kill that comes just before the wait is never missed.
void waitForJobs(const std::vector<JobProcess*>& jobs, const std::function<bool()>& interrupted);

}  // namespace dos
