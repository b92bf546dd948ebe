#include "dos/member_name_rule.h"

#include <algorithm>
#include <cstdio>

#include "ascii.h"
#include "dos/dos_name.h"

namespace dos {

NameCheck checkMemberName(std::string_view stored) {
    // The checks before the last one only name the reason better: a valid
    // DOS file name passes none of them.
    auto refuse = [](std::string reason) { return NameCheck{std::nullopt, std::move(reason)}; };
    if (stored.empty()) return refuse("empty name");
    if (stored.find_first_of("/\\") != std::string_view::npos) return refuse("holds a path");
    if (stored.find(':') != std::string_view::npos) return refuse("holds a drive");
    if (stored == "." || stored == ".." || stored.starts_with("..")) return refuse("names a parent directory");
    if (std::any_of(stored.begin(), stored.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return refuse("holds control characters");
    if (isDeviceName(stored)) return refuse("names a device");
    if (!isValidFileName(stored)) return refuse("is no plain 8.3 DOS name");
    return {detail::toUpperAscii(stored), ""};
}

std::string printableName(std::string_view stored) {
    std::string shown;
    for (char c : stored) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

}  // namespace dos
