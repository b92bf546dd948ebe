#pragma once
// Readable, CTest-safe names for the cases of parameterised tests: the text of
// the case with characters that CMake or a shell would read specially
// (';', '\\', quotes, control characters) shown as '_'.

#include <cctype>
#include <ostream>
#include <string_view>

namespace shell::test {

inline void printCaseName(std::string_view text, std::ostream* out) {
    for (char c : text) {
        bool plain = std::isalnum(static_cast<unsigned char>(c)) || std::string_view(" .:-=*<>+|$").find(c) != std::string_view::npos;
        *out << (plain ? c : '_');
    }
}

}  // namespace shell::test
