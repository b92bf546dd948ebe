#pragma once
// A file a user names by a host path on a host command line (kavren --log
// FILE): absolute, or relative to the host working directory, under any name
// the host allows. It is no file of any DOS drive, and only this call reaches
// it; what is done with it goes through the File it gives.

#include <string_view>

#include "dos/file.h"
#include "dos/result.h"

namespace dos {

// The file, made when missing and open to append. The DOS error of the
// host's refusal otherwise (pathNotFound for a missing directory,
// accessDenied, ...).
[[nodiscard]] Result<File> openHostFileToAppend(std::string_view hostPath);

}  // namespace dos
