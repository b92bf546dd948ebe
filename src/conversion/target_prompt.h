#pragma once

#include <string>
#include <string_view>

#include "services/run_services.h"

namespace conversion {

// Asks for the directory to convert until the typed text has an accepted
// form, and returns it as typed.
std::string askTarget(services::RunServices& services);

// A drive letter, a colon and a path of valid DOS names (and "." or "..")
// separated by single backslashes: the only targets that no blank, separator,
// wildcard or device name can make mean more than one directory.
bool isPlainDosPath(std::string_view text);

}  // namespace conversion
