#pragma once
// Which member names the archivers write when they extract: plain 8.3 DOS
// names only, so that an archive can put a file nowhere but in the current
// directory and under no name DOS could not show: no drive, no path
// separator, no "..", no device name, no wildcard, only DOS name characters.
// Everything else is refused with the reason. And how a stored name, which
// may hold any bytes, is shown in a message, and which names a pattern of
// the command line selects.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"

namespace tools {

struct NameCheck {
    std::optional<std::string> dosName;  // upper case, when the name is safe
    std::string reason;                  // why not, otherwise ("holds a path", "names a device", ...)
};

NameCheck checkMemberName(std::string_view stored);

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
