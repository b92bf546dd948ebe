#pragma once
// DOS file names: the character set, 8.3 folding, device names, the short
// alias under which a host name that is no valid 8.3 name shows, and wildcard
// matching with DOS's 11-byte template.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// A character DOS allows in a file name (letters, digits, $ % ' - _ @ ~ ` ! ( ) { } ^ # &, 80h-FFh).
bool isValidNameChar(unsigned char c);

// CON, AUX, PRN, NUL, COM1-COM4, LPT1-LPT3, CLOCK$, with any extension, any case.
bool isDeviceName(std::string_view name);

// A name a program may create: base of 1-8 and optional extension of 1-3 valid
// characters, no wildcard, not a device name.
bool isValidFileName(std::string_view name);

// Folds a name as DOS does before use: upper case, base cut to 8 and extension
// to 3 characters, a trailing dot dropped. With allowWildcards, '*' and '?' may
// appear. Empty when the name holds a character DOS refuses.
std::optional<std::string> foldName(std::string_view name, bool allowWildcards = false);

// True when a host name shows as itself (upper-cased) under DOS.
bool keepsOwnName(std::string_view hostName);

// The 8.3 name a host entry shows under: itself in upper case when it keeps its
// own name, otherwise the stateless hash alias (e.g. "longfilename.txt" ->
// "LONG~LMQ.TXT"). Collisions between entries of one directory are settled by
// listHostDirectory, not here.
std::string shortNameOf(std::string_view hostName);

// DOS's 11-byte search template: '*' fills its field with '?', '?' matches any
// character (also a missing one).
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);
    bool matches(std::string_view dosName) const;
    bool hasWildcards() const;

private:
    std::array<char, 11> template_{};
};

}  // namespace dos
