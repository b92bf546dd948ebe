#pragma once
// Completing a file name to a full DOS path before use: drive letter and
// colon, the drive's current directory, then the name, upper-cased. A name
// that cannot be a DOS file name raises RunError 64 "Bad file name".

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "dos/session.h"

namespace services {

// `currentDirectory` gives the current directory of a drive as "C:\WORK".
// Wildcards ('*', '?') are accepted in the last element only when allowed.
std::string completeFileName(std::string_view name, char currentDrive,
                             const std::function<std::string(char drive)>& currentDirectory, bool allowWildcards,
                             std::source_location where);

// The same against a DOS session's current drive and directories.
std::string completeFileName(const dos::Session& session, std::string_view name, bool allowWildcards,
                             std::source_location where);

}  // namespace services
