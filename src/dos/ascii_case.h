#pragma once
// ASCII case for DOS names, drive letters and command words: DOS folds only
// A-Z and a-z; bytes above 7Fh keep their value (no code page is assumed).
// The one home of case folding for every module.

#include <string>
#include <string_view>

namespace dos {

inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char toUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string toUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = toUpperAscii(c);
    return result;
}

inline std::string toLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = toLowerAscii(c);
    return result;
}

// `text` written in the case `model` is written in: lower case when the
// model's letters are all lower case ("arc"), capitalised when only its
// first letter is upper case ("Arc"), else upper case ("ARC", "aRc", "123").
inline std::string inCaseOf(std::string_view text, std::string_view model) {
    bool anyLetter = false, anyUpper = false, upperAfterFirstLetter = false;
    for (char c : model) {
        if (!isAsciiLetter(c)) continue;
        const bool upper = c == toUpperAscii(c);
        upperAfterFirstLetter = upperAfterFirstLetter || (upper && anyLetter);
        anyUpper = anyUpper || upper;
        anyLetter = true;
    }
    if (anyLetter && !anyUpper) return toLowerAscii(text);
    if (!anyLetter || upperAfterFirstLetter) return toUpperAscii(text);
    std::string result = toLowerAscii(text);
    for (char& c : result) {
        if (isAsciiLetter(c)) {
            c = toUpperAscii(c);
            break;
        }
    }
    return result;
}

// True when both are equal once A-Z and a-z are folded.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toUpperAscii(a[i]) != toUpperAscii(b[i])) return false;
    }
    return true;
}

}  // namespace dos
