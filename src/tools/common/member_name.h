#pragma once
// Which member names a pattern of the command line selects. Which names the
// archivers write, and how a stored name is shown in a message, are the DOS
// layer's rules (dos/member_name_rule.h), which the conversion's archive
// check shares.

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"

namespace tools {

// The members a command line asks for: DOS wildcard patterns ("*.TXT",
// "README.?"), matched against stored names in any case; none means all.
class MemberSelection {
public:
    explicit MemberSelection(const std::vector<std::string>& patterns);
    bool selectsAll() const { return patterns_.empty(); }
    bool selects(std::string_view storedName) const;

private:
    std::vector<dos::NamePattern> patterns_;
};

}  // namespace tools
