/*
 * Takes what follows the last slash, backslash or colon of argv[0], so "C:FOO.EXE" gives
 * "FOO.EXE".
 */
#include "dos/program_name.h"

namespace dos {

std::string programName(std::string_view argv0, std::string_view fallback) {
    const std::size_t last = argv0.find_last_of("/\\:");
    const std::string_view name = last == std::string_view::npos ? argv0 : argv0.substr(last + 1);
    return std::string(name.empty() ? fallback : name);
}

}  // namespace dos
