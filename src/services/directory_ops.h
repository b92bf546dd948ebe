#pragma once
// Deleting files by pattern and changing the current directory of a drive.

#include <source_location>
#include <string_view>

namespace services {

// Deletes every ordinary file matching the pattern ('*' and '?' allowed in the
// name part). No match raises RunError 53; a refused delete 75 (access denied)
// or 53; files deleted before a failure stay deleted.
void deleteMatching(std::string_view pattern, std::source_location where = std::source_location::current());

// True when at least one ordinary file matches the pattern. A pattern that
// cannot be a file name raises RunError 64.
bool anyMatching(std::string_view pattern, std::source_location where = std::source_location::current());

// Makes `path` the current directory of the drive it names, or of the current
// drive; the current drive does not change. RunError 75 when access is denied,
// 76 otherwise.
void changeDirectory(std::string_view path, std::source_location where = std::source_location::current());

}  // namespace services
