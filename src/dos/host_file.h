#pragma once
// Files outside every DOS drive: one a user names by a host path on a host
// command line (kavren --log FILE: absolute, or relative to the host working
// directory, under any name the host allows), and nameless ones in the
// host's temporary area. Only these calls reach them; what is done with them
// goes through the File they give.

#include <string_view>

#include "dos/file.h"
#include "dos/result.h"

namespace dos {

// The file, made when missing and open to append. The DOS error of the
// host's refusal otherwise (pathNotFound for a missing directory,
// accessDenied, ...).
[[nodiscard]] Result<File> openHostFileToAppend(std::string_view hostPath);

// A file with no name in the host's temporary area ($TMPDIR, else /tmp),
// gone when closed: the interpreter's pipe files.
[[nodiscard]] Result<File> createTemporaryFile();

}  // namespace dos
