// Built without libtinfo: no terminal is known, so no control sequence is sent.

#include "terminal/terminal_capabilities.h"

namespace terminal {

std::string clearScreenSequence(int) { return {}; }
std::string eraseLineSequence(int) { return {}; }

}  // namespace terminal
