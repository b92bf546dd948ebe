#pragma once
// Reading lines typed at the prompt, answers to questions and batch file lines.

#include <optional>
#include <string>

#include "dos/file.h"

namespace shell {

// Reads one line, without its CR LF or LF. Reads byte by byte, so nothing
// after the line is taken from a shared input that a program started next
// will read. Empty at end of input (or a read error) when nothing was read.
std::optional<std::string> readLine(dos::File& input);
// The same from a standard stream (0: the console or what it was redirected to).
std::optional<std::string> readLine(int standardStream);

}  // namespace shell
