#pragma once
// Deleting files by pattern, changing the current directory of a drive, and
// the questions the run asks about a directory before it relies on it.

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "dos/session.h"

namespace services {

// Deletes every ordinary file matching the pattern ('*' and '?' allowed in the
// name part). No match raises RunError 53; a refused delete 75 (access denied)
// or 53; files deleted before a failure stay deleted.
void deleteMatching(dos::Session& session, std::string_view pattern, std::source_location where);

// True when at least one ordinary file matches the pattern. A pattern that
// cannot be a file name raises RunError 64.
bool anyMatching(const dos::Session& session, std::string_view pattern, std::source_location where);

// When `directory` holds files of an earlier run, the host folder behind it,
// to name in a message (empty when it cannot be found); nothing when it holds
// none or is missing. The files: any ordinary file DOS lists, and the
// programs' temporary files, which DOS never lists: what a program that a
// signal it could not catch ended while it wrote leaves behind.
std::optional<std::string> earlierRunFilesIn(const dos::Session& session, std::string_view directory);

// True when the directory of a pattern such as "A:\*.*" exists and nothing
// in it matches, not even "." or "..": what a DIR of the pattern lists when
// it says "File not found". False for a missing drive or directory.
bool findsNothing(const dos::Session& session, std::string_view pattern);

// Makes `path` the current directory of the drive it names, or of the current
// drive; the current drive does not change. RunError 75 when access is denied,
// 76 otherwise.
void changeDirectory(dos::Session& session, std::string_view path, std::source_location where);

}  // namespace services
