#include "dos/ascii_case.h"
#include "shell/command_search.h"

#include <cstdlib>
#include <vector>

#include "dos/dos_name.h"
#include "dos/dos_path_text.h"
#include "dos/program_launch.h"
#include "shell/messages.h"

namespace shell {

namespace {

struct Candidate {
    std::string_view extension;
    ProgramKind kind;
};

// The order of this table is the precedence within one directory: FOO.COM hides a FOO.EXE beside
// it. It does not reach across directories, so a FOO.BAT found earlier wins over a FOO.COM in a
// later PATH entry.
constexpr Candidate candidates[] = {
    {".COM", ProgramKind::com},
    {".EXE", ProgramKind::exe},
    {".BAT", ProgramKind::batch},
};

std::vector<std::string> pathEntries() {
    std::vector<std::string> entries;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        if (!entry.empty()) entries.push_back(dos::toUpperAscii(entry));
        // After the last entry the rest must become empty to end the loop: npos + 1 wraps to 0,
        // and the same entry would be read again forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return entries;
}

std::optional<FoundProgram> findIn(const dos::Session& session, const std::string& directory, const std::string& base) {
    for (const Candidate& candidate : candidates) {
        dos::Result<dos::ResolvedPath> resolved = session.resolve(dos::joinPath(directory, base + std::string(candidate.extension)));
        if (!resolved) return std::nullopt;  // the directory itself is missing or on no drive
        const dos::ResolvedPath& file = resolved.value;
        // A directory or a device can answer to the name as well; neither can be run, so the next
        // extension gets its turn.
        if (file.exists && !file.isDirectory && file.deviceName.empty()) {
            return FoundProgram{file.dosPath, candidate.kind};
        }
    }
    return std::nullopt;
}

// Held to PATH (dos::kCommandSearchVariable), as the conversion's command
// lines are: read each time, so a SET in a batch file is seen at once.
bool searchesAlongPathOnly() {
    const char* search = std::getenv(std::string(dos::kCommandSearchVariable).c_str());
    return search != nullptr && search == dos::kSearchPathOnly;
}

// A typed path that does not start at a root ("SUB\FOO", ".\FOO", "C:FOO")
// leads from a current directory.
bool startsAtARoot(std::string_view directory) {
    const std::string_view afterDrive = dos::explicitDrive(directory) ? directory.substr(2) : directory;
    return !afterDrive.empty() && dos::isPathSeparator(afterDrive.front());
}

}  // namespace

std::optional<FoundProgram> findProgram(const dos::Session& session, std::string_view word, Console& console) {
    if (dos::hasWildcards(word)) return std::nullopt;
    dos::PathParts parts = dos::splitLastElement(dos::toUpperAscii(word));
    std::string base = parts.last.substr(0, parts.last.find('.'));
    if (!dos::isValidFileName(base)) return std::nullopt;

    const bool pathOnly = searchesAlongPathOnly();
    if (!parts.directory.empty()) {
        if (pathOnly && !startsAtARoot(parts.directory)) return std::nullopt;
        return findIn(session, parts.directory, base);
    }
    if (!pathOnly) {
        if (std::optional<FoundProgram> found = findIn(session, parts.directory, base)) return found;
    }
    for (const std::string& directory : pathEntries()) {
        // A PATH entry such as "." or "BIN" leads from the current directory too.
        if (pathOnly && !startsAtARoot(directory)) continue;
        char drive = dos::explicitDrive(directory);
        if (drive && !session.driveExists(drive)) {
            console.err.line(message::invalidDriveInSearchPath);
            continue;
        }
        if (std::optional<FoundProgram> found = findIn(session, directory, base)) return found;
    }
    return std::nullopt;
}

}  // namespace shell
