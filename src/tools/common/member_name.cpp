/*
 * Builds the matchers once from the command line's patterns and tests stored names against them in
 * upper case; one matching pattern is enough.
 */
#include "tools/common/member_name.h"

#include <algorithm>

#include "dos/ascii_case.h"

namespace tools {

MemberSelection::MemberSelection(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) patterns_.emplace_back(pattern);
}

bool MemberSelection::selects(std::string_view storedName) const {
    // any_of over no patterns is false, so without this line an empty selection would select
    // nothing.
    if (patterns_.empty()) return true;
    const std::string name = dos::toUpperAscii(storedName);
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const dos::NamePattern& pattern) { return pattern.matches(name); });
}

}  // namespace tools
