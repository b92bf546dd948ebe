#pragma once
// The rules every process the layer starts begins and ends by, shared by the
// launcher of a run's programs (program_launch.h), the start of a program in
// the place of the process that starts it, and the batch's jobs
// (piped_process.h). Internal to the DOS layer.

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace dos::detail {

// posix_spawn settings for a child: the default action for SIGINT, SIGQUIT,
// SIGPIPE and SIGXFSZ whatever this process does with them, and no signal
// blocked. Released when they go.
class ChildSettings {
public:
    ChildSettings();
    ~ChildSettings();
    ChildSettings(const ChildSettings&) = delete;
    ChildSettings& operator=(const ChildSettings&) = delete;

    void workIn(const std::string& directory);
    void inProcessGroupOfItsOwn();

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    short flags_;
};

// An argv or environment for a start: pointers to the texts, then a null.
std::vector<char*> pointersTo(std::vector<std::string>& texts);

// Replaces this process with `program` (argv, the environment `envp`),
// started as ChildSettings start a child: in `directory`, with the default
// action for SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ and no signal blocked; the
// C streams are flushed first. Returns only when the program could not be
// started: the errno of the failure, with the working directory, the signal
// actions and the signal mask as they were.
int replaceThisProcess(const std::string& program, char* const argv[], char* const envp[], const std::string& directory);

// How a child's end is reported: its exit code, 128 + the signal that ended
// it, exitUnknown when the wait saw neither (dos/exit_status.h).
int exitStatusOf(int waitStatus);

// Waits for the child (through interruptions) and reports its end as
// exitStatusOf() does; exitUnknown when the wait itself fails.
int waitForExit(pid_t child);

}  // namespace dos::detail
