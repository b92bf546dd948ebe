#pragma once
// DOS file names: the character set, 8.3 folding, device names, the short
// alias under which a host name that is no valid 8.3 name shows, and wildcard
// matching with DOS's 11-byte template.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The name columns of a directory listing line: the base blank-padded to
// eight characters, a blank, the extension blank-padded to three ("FOO.DWC"
// is "FOO      DWC", "." is ".           "). DIR writes every entry so, and
// the conversion selects archives by these columns.
std::string nameColumns(std::string_view dosName);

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

// A long name a program may store under its own bytes (the long-file-name
// services): 1 to 12 bytes, no '/', '\' or ':', not "." or "..", no byte
// below 20h and no 7Fh. A device name ("CON", "NUL.TXT") is one too: it is
// written under its bytes, shows in DOS under its alias, and is never opened
// as the device. Every valid DOS file name is one.
bool isSafeLongName(std::string_view name);

// True when a host name shows as itself (upper-cased) under DOS: at most 12
// characters, no leading dot, only ASCII DOS name characters, a base of 1-8
// and at most one dot followed by 1-3 extension characters, and no device name.
bool keepsOwnName(std::string_view hostName);

// The 8.3 name a host entry shows under: itself in upper case when it keeps its
// own name, otherwise the stateless hash alias (e.g. "longfilename.txt" ->
// "LONG~0IK.TXT"), which depends on the host name alone:
//  - the extension starts at the last dot after the leading dots and their
//    next character, before the final character; the stem is what comes
//    before it (the whole name when there is none);
//  - a 16-bit hash of the stem alone (UTF-16 code units of its UTF-8 text,
//    ASCII letters folded to lower case; a byte that is no UTF-8 stands for
//    itself): h = 0xBEEF, then h = (h<<3) ^ (h>>5) ^ c[i] ^ (c[i+1]<<8) for
//    every character but the last, h = (h<<3) ^ (h>>5) ^ c[last]. Wine's
//    scheme hashes the whole name; hashing the stem alone gives one long
//    stem one alias stem for every extension ("My Stuff.arc" is
//    "MY_S~PLG.ARC", "My Stuff.dwc" is "MY_S~PLG.DWC");
//  - the first 4 characters of the base, dots skipped, padded with '~' to 5;
//  - 3 characters of "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" from hash bits 14-10,
//    9-5 and 4-0;
//  - '.' and the first 3 extension characters, if there is an extension.
// Every character that is no ASCII DOS name character becomes '_', and the
// alias is upper case: always a valid 8.3 name, never a device name.
// Collisions between entries of one directory are settled by assignDosNames
// (directory_listing.h), not here.
std::string shortNameOf(std::string_view hostName);

// A host name split where shortNameOf() sees its extension begin:
// "archive.tar.gz" is "archive.tar" and "gz"; ".bashrc", "foo." and "README"
// have none (an empty extension), so their stem is the whole name.
struct HostNameParts {
    std::string_view stem;
    std::string_view extension;
};
HostNameParts splitHostName(std::string_view hostName);

// The stem of the DOS name that every host name made of `stem`, a dot and an
// extension of 1 to 3 DOS name characters shows under (its collision tail
// aside): `stem` in upper case when such a name keeps its own name, else
// its alias stem ("My Stuff" -> "MY_S~PLG"). One stem has one, since the
// alias hash covers the stem alone.
std::string dosStemOf(std::string_view stem);

// DOS's 11-byte search template (8 base and 3 extension positions, blank
// padded): the pattern is upper-cased, each field keeps at most its width, '*'
// fills the rest of its field with '?' (what follows it in the field is
// ignored), and a missing extension is three blanks, so "*" matches only names
// without extension while "*.*" matches every name, "." and ".." too. '?'
// matches any character, a pad blank included ("FILE?.TXT" matches FILE.TXT).
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);
    bool matches(std::string_view dosName) const;

private:
    std::array<char, 11> template_{};
};

}  // namespace dos
