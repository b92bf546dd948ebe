#pragma once
// DOS path text as a program holds it before the layer resolves it: the
// drive part, the last element, joining. Pure text: nothing is looked up, so
// the interpreter's command lines and the archivers' arguments are taken
// apart the same way. Separators are '\' and '/', as the DOS services take
// both.

#include <string>
#include <string_view>

namespace dos {

bool isPathSeparator(char c);

// "A:" and nothing else.
bool isBareDrive(std::string_view path);

// The drive a path names explicitly ("a:\x" -> 'A'), or 0. As DOS reads it,
// any character before the colon names a drive: "1:" names drive '1', which
// is never mapped (an invalid drive).
char explicitDrive(std::string_view path);

// A path that names a directory: "" means the current directory, a bare
// drive "A:" that drive's current directory; a trailing backslash other than
// the root's is dropped ("C:\WORK\" -> "C:\WORK").
std::string asDirectory(std::string_view path);

struct PathParts {
    std::string directory;  // everything up to the last element: "C:\WORK\", "A:", "" (kept as typed)
    std::string last;       // "*.DWC", "FOO", "" when the path ends in a separator
};
PathParts splitLastElement(std::string_view path);

// Appends a name to a directory path, adding a backslash where one is needed
// ("C:\WORK" + "FOO" -> "C:\WORK\FOO", "C:\" or "A:" + "FOO" keep theirs).
std::string joinPath(std::string_view directory, std::string_view name);

// True when the text holds '*' or '?'.
bool hasWildcards(std::string_view text);

}  // namespace dos
