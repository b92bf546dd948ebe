#include "shell/stream_redirection.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "shell/messages.h"

namespace shell {

StreamRedirection::~StreamRedirection() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        ::dup2(it->copy, it->target);
        ::close(it->copy);
    }
}

void StreamRedirection::replace(int target, int fd) {
    int copy = ::fcntl(target, F_DUPFD_CLOEXEC, 3);
    saved_.push_back({target, copy});
    ::dup2(fd, target);
    ::close(fd);
}

bool applyRedirections(dos::Session& session, const Redirections& redirections, Console& console,
                       StreamRedirection& streams) {
    if (redirections.input) {
        dos::Result<int> input = session.openFile(*redirections.input, dos::OpenMode::read);
        if (!input) {
            console.err.line(message::fileNotFound);
            return false;
        }
        streams.replace(0, input.value);
    }
    if (redirections.output) {
        dos::OpenMode mode = redirections.append ? dos::OpenMode::append : dos::OpenMode::write;
        dos::Result<int> output = session.openFile(*redirections.output, mode);
        if (!output) {
            console.err.line(message::fileCreationError);
            return false;
        }
        streams.replace(1, output.value);
    }
    return true;
}

int makePipeFile() {
    const char* directory = std::getenv("TMPDIR");
    std::string name = std::string(directory && *directory ? directory : P_tmpdir) + "/kavren-pipe-XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace shell
