#include "tools/common/member_name.h"

#include <algorithm>

namespace tools {

namespace {

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

MemberSelection::MemberSelection(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) patterns_.emplace_back(pattern);
}

bool MemberSelection::selects(std::string_view storedName) const {
    if (patterns_.empty()) return true;
    const std::string name = upperAscii(storedName);
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const dos::NamePattern& pattern) { return pattern.matches(name); });
}

}  // namespace tools
