#pragma once
// How a stored member name, which may hold any bytes, is shown in a message,
// and which names a pattern of the command line selects. Which names the
// archivers write is the DOS layer's rule (dos/member_name_rule.h), which the
// conversion's archive check shares.

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"

namespace tools {

// The stored name fit for a message: bytes outside printable ASCII as \xNN,
// so that a hostile name cannot drive the terminal.
std::string printableName(std::string_view stored);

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
