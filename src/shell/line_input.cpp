#include "shell/line_input.h"

#include <cerrno>
#include <unistd.h>

namespace shell {

std::optional<std::string> readLine(int fd) {
    std::string line;
    bool readAnything = false;
    char c = 0;
    while (true) {
        ssize_t count = ::read(fd, &c, 1);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        readAnything = true;
        if (c == '\n') break;
        line += c;
    }
    if (!readAnything) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace shell
