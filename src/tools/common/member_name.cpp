#include "tools/common/member_name.h"

#include <algorithm>
#include <cstdio>

namespace tools {

namespace {

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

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
    if (dos::isDeviceName(stored)) return refuse("names a device");
    if (!dos::isValidFileName(stored)) return refuse("is no plain 8.3 DOS name");
    return {upperAscii(stored), ""};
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

MemberSelection::MemberSelection(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) patterns_.emplace_back(pattern);
}

bool MemberSelection::selects(std::string_view storedName) const {
    if (patterns_.empty()) return true;
    const std::string name = upperAscii(storedName);
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const dos::NamePattern& pattern) { return pattern.matches(name); });
}

}  // namespace tools
