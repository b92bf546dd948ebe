/*
 * Builds a line from single-byte reads; the descriptor overload wraps its stream and uses the same
 * loop.
 */
#include "shell/line_input.h"

#include <cstdint>

namespace shell {

std::optional<std::string> readLine(dos::File& input) {
    std::string line;
    bool readAnything = false;
    std::uint8_t c = 0;
    while (true) {
        dos::Result<std::size_t> count = input.read(std::span(&c, 1));
        if (!count || count.value == 0) break;
        readAnything = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    // A lone line feed gives an empty line, not end of input, and a last line without one is still
    // returned.
    if (!readAnything) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> readLine(int standardStream) {
    dos::File input = dos::File::standardStream(standardStream);
    return readLine(input);
}

}  // namespace shell
