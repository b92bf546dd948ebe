/*
 * Expands the percent signs of one batch line in a single pass from left to right. Inserted values
 * go straight to the output and are not expanded again.
 */
#include "dos/ascii_case.h"
#include "shell/batch_file.h"

#include <cstdlib>

#include "dos/dos_path_text.h"

namespace shell {

std::string expandBatchLine(std::string_view line, const std::vector<std::string>& parameters) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c != '%' || next == '\0') {
            out += c;
            ++i;
        } else if (next == '%') {
            out += '%';
            i += 2;
        } else if (next >= '0' && next <= '9') {
            // One digit only: "%10" is parameter 1 followed by "0".
            std::size_t index = static_cast<std::size_t>(next - '0');
            if (index < parameters.size()) out += parameters[index];
            i += 2;
        } else if (std::size_t closing = line.find('%', i + 1); closing != std::string_view::npos) {
            // The name is upper-cased before the lookup, so "%path%" reads PATH.
            const char* value = std::getenv(dos::toUpperAscii(line.substr(i + 1, closing - i - 1)).c_str());
            if (value) out += value;
            i = closing + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace shell
