#pragma once
// Applying redirections: standard input and output (descriptors 0 and 1) are
// pointed at the redirected files for the length of one command, so internal
// commands and external programs write to them alike, and put back afterwards.

#include "dos/session.h"
#include "shell/dos_text_output.h"
#include "shell/redirection.h"

#include <vector>

namespace shell {

class StreamRedirection {
public:
    StreamRedirection() = default;
    ~StreamRedirection();  // puts every replaced descriptor back
    StreamRedirection(const StreamRedirection&) = delete;
    StreamRedirection& operator=(const StreamRedirection&) = delete;

    // Makes `fd` the new descriptor `target`; takes ownership of `fd`.
    void replace(int target, int fd);

private:
    struct Saved {
        int target;
        int copy;
    };
    std::vector<Saved> saved_;
};

// Opens the redirected files through the DOS layer (so a relative name lands in
// the current DOS directory of this moment, ">" creates or replaces and ">>"
// appends) and applies them. On failure prints the message and returns false.
bool applyRedirections(dos::Session& session, const Redirections& redirections, Console& console,
                       StreamRedirection& streams);

// An unnamed host file that carries one pipe stage's output to the next.
// Returns -1 when none can be made.
int makePipeFile();

}  // namespace shell
