/*
 * Splits names into base and extension, works on each field by itself and puts them together
 * again. One path spreads '*' into '?' up to the field width; the other builds a new name from a
 * found name and a pattern. Both convert to upper case first, so results are in upper case
 * whatever the input.
 */
#include "dos/ascii_case.h"
#include "shell/name_template.h"

#include "dos/dos_path_text.h"

namespace shell {

namespace {

struct NameFields {
    std::string base;
    std::string extension;
    // Tells "FOO." from "FOO", which both have an empty extension; expandWildcards keeps the dot
    // of the first.
    bool hasDot = false;
};

// The first dot divides: "A.B.C" gives "A" and "B.C", and the callers then cut the fields to
// width.
NameFields splitFields(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {std::string(name), "", false};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)), true};
}

std::string expandField(std::string_view field, std::size_t width) {
    std::string out;
    for (char c : field) {
        if (out.size() == width) break;
        if (c == '*') {
            out.append(width - out.size(), '?');
            break;
        }
        out += c;
    }
    return out;
}

// Positions in `found` follow the pattern's index, not the output's length. "A?C" over "FOO" gives
// "AOC"; over "X" the '?' has nothing to take and adds nothing, giving "AC".
std::string applyField(std::string_view found, std::string_view pattern, std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size() && out.size() < width; ++i) {
        char c = pattern[i];
        if (c == '*') {
            if (i < found.size()) out += found.substr(i);
            break;
        }
        if (c != '?') {
            out += c;
        } else if (i < found.size()) {
            out += found[i];
        }
    }
    // The loop checks the width only between pattern characters, and a '*' can append a longer
    // rest at once.
    return out.substr(0, width);
}

std::string joinFields(const std::string& base, const std::string& extension) {
    return extension.empty() ? base : base + "." + extension;
}

}  // namespace

std::string expandWildcards(std::string_view name) {
    NameFields fields = splitFields(dos::toUpperAscii(name));
    std::string out = expandField(fields.base, 8);
    if (fields.hasDot) out += "." + expandField(fields.extension, 3);
    return out;
}

// A bare "*" is not enough: it has no dot, so its extension stays empty.
bool matchesEveryName(std::string_view name) {
    NameFields fields = splitFields(expandWildcards(name));
    return fields.base == "????????" && fields.extension == "???";
}

std::string applyNameTemplate(std::string_view found, std::string_view pattern) {
    NameFields source = splitFields(dos::toUpperAscii(found));
    NameFields target = splitFields(dos::toUpperAscii(pattern));
    return joinFields(applyField(source.base, target.base, 8), applyField(source.extension, target.extension, 3));
}

}  // namespace shell
