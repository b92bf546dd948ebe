// The capabilities through libtinfo (ncurses' terminfo library).

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "terminal/terminal_capabilities.h"

namespace terminal {

namespace {

// The terminfo entry of $TERM, read once for the process.
bool haveTerminfoEntry(int fd) {
    static const bool found = [fd] {
        int error = 0;
        return setupterm(nullptr, fd, &error) == OK;  // with &error it prints nothing of its own
    }();
    return found;
}

std::string* expansion = nullptr;  // where expandTo() writes, while tputs runs

int expandTo(int byte) {
    expansion->push_back(static_cast<char>(byte));
    return byte;
}

// A capability with its padding worked out by tputs, or "" when the terminal lacks it.
std::string capability(int fd, const char* name) {
    if (::isatty(fd) != 1 || !haveTerminfoEntry(fd)) return {};
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string sequence;
    expansion = &sequence;
    tputs(value, 1, expandTo);
    expansion = nullptr;
    return sequence;
}

}  // namespace

std::string clearScreenSequence(int fd) { return capability(fd, "clear"); }

std::string eraseLineSequence(int fd) {
    const std::string erase = capability(fd, "el");
    return erase.empty() ? std::string() : "\r" + erase;
}

}  // namespace terminal
