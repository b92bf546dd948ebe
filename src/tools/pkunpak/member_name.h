#pragma once
// Which member names PKUNPAK writes: plain 8.3 DOS names only, so that an
// archive can put a file nowhere but in the current directory and under no
// name DOS could not show. Everything else is refused with the reason.

#include <optional>
#include <string>
#include <string_view>

namespace pkunpak {

struct NameCheck {
    std::optional<std::string> dosName;  // upper case, when the name is safe
    std::string reason;                  // why not, otherwise
};

NameCheck checkMemberName(std::string_view stored);

// The stored name fit for a message: bytes outside printable ASCII as \xNN,
// so that a hostile name cannot drive the terminal.
std::string printableName(std::string_view stored);

}  // namespace pkunpak
