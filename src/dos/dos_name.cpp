#include "dos/dos_name.h"

#include <cstdint>
#include <vector>

#include "dos/ascii_case.h"

namespace dos {

namespace {

constexpr std::string_view kDevices[] = {"CON",  "AUX",  "PRN",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};


bool isWildcard(char c) { return c == '*' || c == '?'; }

// A character that keeps its place in an alias: a DOS name character of the
// ASCII range (bytes above 7Fh have no fixed meaning on the host).
bool keepsInAlias(char32_t c) { return c < 0x80 && isValidNameChar(static_cast<unsigned char>(c)); }

// One character of a UTF-8 host name: its code point and how many bytes it
// takes. A byte that starts no valid sequence stands for itself, so every
// name decodes.
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 1;
};

Utf8Character utf8CharacterAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3Fu);
    }
    if (!valid) return {lead, 1};
    return {code, length};
}

std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, i);
        result.push_back(character.code);
        i += character.length;
    }
    return result;
}

// True when some bytes of the name form a UTF-8 sequence of two bytes or more.
bool holdsMultiByteUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8CharacterAt(text, i).length;
        if (length > 1) return true;
        i += length;
    }
    return false;
}

std::vector<std::uint16_t> toUtf16(const std::vector<char32_t>& codePoints) {
    std::vector<std::uint16_t> units;
    for (char32_t c : codePoints) {
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
    return units;
}

std::uint16_t lowerUnit(std::uint16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<std::uint16_t>(c + 32) : c; }

// The 16-bit hash of a name's stem, case-insensitive (ASCII letters folded).
std::uint16_t aliasHash(const std::vector<std::uint16_t>& units) {
    unsigned hash = 0xBEEF;
    for (std::size_t i = 0; i < units.size(); ++i) {
        hash = (hash << 3) ^ (hash >> 5) ^ lowerUnit(units[i]);
        if (i + 1 < units.size()) hash ^= static_cast<unsigned>(lowerUnit(units[i + 1])) << 8;
        hash &= 0xFFFF;
    }
    return static_cast<std::uint16_t>(hash);
}

char aliasChar(char32_t c) { return keepsInAlias(c) ? toUpperAscii(static_cast<char>(c)) : '_'; }

// The 8 characters of an alias before its extension: the first 4
// characters of the stem, dots skipped, padded with '~' to 5, and 3
// characters of the stem's hash. The stem alone is hashed, so that one stem
// keeps one alias stem whatever its extension: a file made under the alias
// stem of "My Stuff.arc" takes the name "My Stuff.dwc" (directory_listing.h)
// and is found again under that alias.
std::string aliasStem(std::string_view stemText) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::vector<char32_t> stem = decodeUtf8(stemText);
    std::string alias;
    for (std::size_t i = 0; i < stem.size() && alias.size() < 4; ++i) {
        if (stem[i] != '.') alias += aliasChar(stem[i]);
    }
    alias.resize(5, '~');
    const std::uint16_t hash = aliasHash(toUtf16(stem));
    alias += kAlphabet[(hash >> 10) & 0x1F];
    alias += kAlphabet[(hash >> 5) & 0x1F];
    alias += kAlphabet[hash & 0x1F];
    return alias;
}

}  // namespace

std::string nameColumns(std::string_view dosName) {
    const std::size_t dot = dosName == "." || dosName == ".." ? std::string_view::npos : dosName.find('.');
    std::string base(dosName.substr(0, dot));
    std::string extension(dot == std::string_view::npos ? std::string_view() : dosName.substr(dot + 1));
    if (base.size() < 8) base.resize(8, ' ');
    if (extension.size() < 3) extension.resize(3, ' ');
    return base + ' ' + extension;
}

bool isValidNameChar(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("$%'-_@~`!(){}^#&").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isDeviceName(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    const std::string base = toUpperAscii(name.substr(0, name.find('.')));
    for (std::string_view device : kDevices) {
        if (base == device) return true;
    }
    return false;
}

std::optional<std::string> foldName(std::string_view name, bool allowWildcards) {
    const std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
    for (std::string_view part : {base, extension}) {
        for (char c : part) {
            if (!isValidNameChar(static_cast<unsigned char>(c)) && !(allowWildcards && isWildcard(c))) {
                return std::nullopt;
            }
        }
    }
    std::string folded = toUpperAscii(base.substr(0, 8));
    if (!extension.empty()) folded += "." + toUpperAscii(extension.substr(0, 3));
    return folded;
}

bool isValidFileName(std::string_view name) {
    const auto folded = foldName(name);
    // Valid as written: folding only changed the case.
    return folded && folded->size() == name.size() && !isDeviceName(name);
}

bool isSafeLongName(std::string_view name) {
    if (name.empty() || name.size() > 12 || name == "." || name == "..") return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool keepsOwnName(std::string_view hostName) {
    if (hostName.empty() || hostName.size() > 12 || hostName.front() == '.') return false;
    // Bytes from 80h up that form no UTF-8 sequence are code-page characters,
    // as a DOS program wrote them (an unpacked CP437 member name, say): they
    // keep their name, so the file is packed again under that same name.
    const bool codePageBytes = !holdsMultiByteUtf8(hostName);
    for (char c : hostName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '.' && !keepsInAlias(byte) && !(codePageBytes && byte >= 0x80)) return false;
    }
    const std::size_t dot = hostName.find('.');
    if (dot == std::string_view::npos) return hostName.size() <= 8 && !isDeviceName(hostName);
    const std::size_t extensionLength = hostName.size() - dot - 1;
    return dot <= 8 && extensionLength >= 1 && extensionLength <= 3 &&
           hostName.find('.', dot + 1) == std::string_view::npos && !isDeviceName(hostName);
}

std::string shortNameOf(std::string_view hostName) {
    if (keepsOwnName(hostName)) return toUpperAscii(hostName);
    const HostNameParts parts = splitHostName(hostName);
    std::string alias = aliasStem(parts.stem);
    if (!parts.extension.empty()) {
        alias += '.';
        const std::vector<char32_t> extension = decodeUtf8(parts.extension);
        for (std::size_t i = 0; i < extension.size() && i < 3; ++i) alias += aliasChar(extension[i]);
    }
    return alias;
}

// The extension starts at the last dot after the leading dots and the
// character that follows them, and before the final character. A dot is one
// byte that no byte of a longer UTF-8 character can be, so counting bytes
// finds the dot that counting characters would; and a UTF-8 character never
// spans the dot, so the stem and the extension decode as the whole name does.
HostNameParts splitHostName(std::string_view hostName) {
    std::size_t start = 0;
    while (start < hostName.size() && hostName[start] == '.') ++start;
    std::size_t dot = std::string_view::npos;
    for (std::size_t i = start + 1; i + 1 < hostName.size(); ++i) {
        if (hostName[i] == '.') dot = i;
    }
    if (dot == std::string_view::npos) return {hostName, {}};
    return {hostName.substr(0, dot), hostName.substr(dot + 1)};
}

std::string dosStemOf(std::string_view stem) {
    // Any one extension stands for them all: it decides neither the stem's
    // own name nor its alias.
    if (keepsOwnName(std::string(stem) + ".A")) return toUpperAscii(stem);
    return aliasStem(stem);
}

}  // namespace dos
