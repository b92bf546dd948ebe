#pragma once
// Files outside every DOS drive: one a user names by a host path on a host
// command line (kavren --log FILE: absolute, or relative to the host working
// directory, under any name the host allows), and nameless ones in the
// host's temporary area. Only these calls reach them; what is done with them
// goes through the File they give.

#include <optional>
#include <string>
#include <string_view>

#include "dos/file.h"
#include "dos/result.h"

namespace dos {

// A file opened by its host path, or the host's own words for why it was not
// ("No such file or directory"): what a user of the host is told.
struct [[nodiscard]] HostFileOpening {
    std::optional<File> file;
    std::string problem;  // when there is no file
};

// The file, made when missing and open to append.
HostFileOpening openHostFileToAppend(std::string_view hostPath);

// The host's own words for a failed write or read of such a file ("No space
// left on device" when it found no room).
std::string hostWordsFor(DosError error, bool diskFull);

// A file with no name in the host's temporary area ($TMPDIR, else /tmp),
// gone when closed: the interpreter's pipe files.
[[nodiscard]] Result<File> createTemporaryFile();

}  // namespace dos
