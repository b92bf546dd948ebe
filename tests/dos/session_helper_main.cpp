// Test helper (session_helper.cpp, and the launch tests' built-in): joins the
// DOS run named in its environment and carries out its arguments in order: "X:" changes the current drive, "?" prints the current
// drive and the current directory of every drive, "exit=N" exits with N at
// once, "signal=N" ends by that signal, "args" prints every argv entry
// (argv[0] first), one a line, and ends, "touch=NAME" creates the host
// file NAME in the working directory (behind the DOS layer's back),
// "exe" prints the name of the executable file this process runs, "fd=N"
// prints whether descriptor N is open, "action=N" whether signal N has its
// default action, anything else is a CD. Exits 0 when every step succeeded,
// 2 when this process had to begin a run.

#include <fcntl.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/session.h"
#include "session_helper_main.h"

int sessionHelperMain(int argc, char** argv) {
    dos::Session session;
    if (session.beganRun()) return 2;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        dos::DosError error = dos::DosError::none;
        if (step.starts_with("exit=")) return std::atoi(step.c_str() + 5);
        if (step.starts_with("signal=")) {
            std::signal(std::atoi(step.c_str() + 7), SIG_DFL);
            std::raise(std::atoi(step.c_str() + 7));
        }
        if (step == "args") {
            for (int k = 0; k < argc; ++k) std::printf("%s\n", argv[k]);
            return 0;
        }
        if (step == "exe") {
            std::printf("%s\n", std::filesystem::read_symlink("/proc/self/exe").filename().c_str());
            continue;
        }
        if (step.starts_with("fd=")) {
            std::printf("%s\n", ::fcntl(std::atoi(step.c_str() + 3), F_GETFD) >= 0 ? "open" : "closed");
            continue;
        }
        if (step.starts_with("action=")) {
            struct sigaction action {};
            sigaction(std::atoi(step.c_str() + 7), nullptr, &action);
            std::printf("%s\n", action.sa_handler == SIG_DFL ? "default" : "other");
            continue;
        }
        if (step.starts_with("touch=")) {
            std::ofstream(step.substr(6)) << "made by a child";
            continue;
        }
        if (step == "?") {
            std::printf("%c", session.currentDrive());
            for (char drive = 'A'; drive <= 'Z'; ++drive) {
                if (session.driveExists(drive)) std::printf(" %s", session.currentDirectory(drive).c_str());
            }
            std::printf("\n");
        } else if (step.size() == 2 && step[1] == ':') {
            error = session.setCurrentDrive(step[0]);
        } else {
            error = session.changeDirectory(step);
        }
        if (error != dos::DosError::none) {
            std::fprintf(stderr, "%s: %s\n", step.c_str(), dos::describe(error).c_str());
            return 1;
        }
    }
    return 0;
}
