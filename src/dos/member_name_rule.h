#pragma once
// The one rule for the DOS name under which an archived member is unpacked,
// shared by both archivers (which write members) and by the conversion's
// check of a new archive against its ARC (which must name members exactly as
// the unpacker did). Today only plain 8.3 DOS names are written, so that an
// archive can put a file nowhere but in the current directory and under no
// name DOS could not show: no drive, no path separator, no "..", no device
// name, no wildcard, only DOS name characters. Everything else is refused
// with the reason. A stored name, which may hold any bytes, is shown in
// messages escaped.

#include <optional>
#include <string>
#include <string_view>

namespace dos {

struct NameCheck {
    std::optional<std::string> dosName;  // upper case, when the name is safe
    std::string reason;                  // why not, otherwise ("holds a path", "names a device", ...)
};

NameCheck checkMemberName(std::string_view stored);

// The stored name fit for a message: bytes outside printable ASCII as \xNN,
// so that a hostile name cannot drive the terminal.
std::string printableName(std::string_view stored);

}  // namespace dos
