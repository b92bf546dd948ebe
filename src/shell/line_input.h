#pragma once
// Reading lines typed at the prompt, answers to questions and batch file lines.

#include <optional>
#include <string>

namespace shell {

// Reads one line from `fd`, without its CR LF or LF. Reads byte by byte, so
// nothing after the line is taken from a shared input that a program started
// next will read. Empty at end of input when nothing was read.
std::optional<std::string> readLine(int fd);

}  // namespace shell
