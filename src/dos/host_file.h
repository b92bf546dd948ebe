#pragma once
// The transcript file a user names on a host command line (kavren --log
// FILE): a host path, absolute or relative to the host working directory,
// under any name the host allows. It is made when missing and always
// appended to; it is no file of any DOS drive.

#include <string_view>

#include "dos/file.h"
#include "dos/result.h"

namespace dos {

// The file, open to append. The DOS error of the host's refusal otherwise
// (pathNotFound for a missing directory, accessDenied, ...).
[[nodiscard]] Result<File> openLogFile(std::string_view hostPath);

}  // namespace dos
