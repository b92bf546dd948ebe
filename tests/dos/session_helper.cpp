// Test helper: joins the DOS run named in its environment and carries out its
// arguments in order: "X:" changes the current drive, "?" prints the current
// drive and the current directory of every drive, anything else is a CD.
// Exits 0 when every step succeeded, 2 when this process had to begin a run.

#include <cstdio>
#include <string>

#include "dos/session.h"

int main(int argc, char** argv) {
    dos::Session session;
    if (session.beganRun()) return 2;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        dos::DosError error = dos::DosError::none;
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
