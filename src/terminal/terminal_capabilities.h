#pragma once
// The control sequences of the terminal a program writes to, from the
// terminfo entry of $TERM, as the terminal itself defines them. A sequence is
// empty wherever there is none to send: the descriptor is no terminal (a
// pipe, a file), TERM is unset or names no known terminal, or the terminal
// lacks the capability (TERM=dumb). So nothing but text ever reaches a pipe
// or a terminal that cannot take it.

#include <string>

namespace terminal {

// Clears the screen and puts the cursor at the top-left corner (terminfo
// "clear"; "\x1b[H\x1b[2J" on an xterm).
std::string clearScreenSequence(int fd);

// Puts the cursor at the start of its line and erases that line (a carriage
// return and terminfo "el"; "\r\x1b[K" on an xterm), for a line that is
// written over.
std::string eraseLineSequence(int fd);

}  // namespace terminal
