/*
 * Sorts a stored name into refused, DOS name or long name, and renders names for output. Refusal
 * is tested first, so the two accepting cases see only names that passed every check.
 * memberLineName builds on both other functions and accepts refused names as well.
 */
#include "dos/member_name_rule.h"

#include <algorithm>
#include <cstdio>

#include "dos/ascii_case.h"
#include "dos/dos_name.h"

namespace dos {

namespace {

// Why a name is no safe long name; empty when it is one. The reasons only
// name the cause better than one word would.
std::string unsafeReason(std::string_view stored) {
    if (stored.empty()) return "empty name";
    if (stored.find_first_of("/\\") != std::string_view::npos) return "holds a path";
    if (stored.find(':') != std::string_view::npos) return "holds a drive";
    if (stored == "." || stored == "..") return "names a parent directory";
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // for a control character.
    if (std::any_of(stored.begin(), stored.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "holds control characters";
    // Must come last, since its reason speaks only of length and the causes above would otherwise
    // be reported as that.
    if (!isSafeLongName(stored)) return "is longer than 12 bytes";
    return {};
}

}  // namespace

MemberName memberName(std::string_view stored) {
    if (std::string reason = unsafeReason(stored); !reason.empty()) {
        return {MemberName::Kind::refused, {}, {}, std::move(reason)};
    }
    if (isValidFileName(stored)) return {MemberName::Kind::dosName, toUpperAscii(stored), std::string(stored), {}};
    return {MemberName::Kind::longName, std::string(stored), std::string(stored), {}};
}

std::string printableName(std::string_view stored) {
    std::string shown;
    for (char c : stored) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            // Room for the backslash, "x", two digits and the closing null: byte 0x1B becomes
            // \x1B.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

std::string memberLineName(std::string_view stored) {
    const MemberName name = memberName(stored);
    return printableName(name.kind == MemberName::Kind::dosName ? name.name : std::string(stored));
}

}  // namespace dos
