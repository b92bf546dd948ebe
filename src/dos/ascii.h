#pragma once
// ASCII case for DOS names and drive letters: DOS folds only A-Z; bytes above
// 7Fh keep their value (no code page is assumed). Internal to the DOS layer.

#include <string>
#include <string_view>

namespace dos::detail {

inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char toUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string toUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = toUpperAscii(c);
    return result;
}

}  // namespace dos::detail
