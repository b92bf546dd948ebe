#pragma once
// Has the interpreter list the target into the scratch file and reads the
// listing back: one pass to count the lines, one to keep and echo them.
// A listing that failed (a missing drive or directory, a path too long for
// DOS, a write error that cut it short) is echoed but never used.
//
// Layout the selection relies on: lines 1-4 header, one line per entry up to
// the last line, which is the trailer. In an entry line, columns 1-8 hold the
// name and columns 10-12 the extension, each blank-padded.

#include <optional>
#include <string_view>

#include "conversion/conversion.h"

namespace conversion {

// The listing's lines; nothing when the listing command failed.
std::optional<ListingTable> captureListing(services::RunServices& services, std::string_view target);

}  // namespace conversion
