/*
 * Takes path strings apart and builds them from their characters alone. explicitDrive decides
 * whether the first two characters are a drive, and the splitting, joining and directory functions
 * rest on that answer.
 */
#include "dos/dos_path_text.h"

#include "dos/ascii_case.h"

namespace dos {

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

bool isBareDrive(std::string_view path) { return path.size() == 2 && explicitDrive(path) != 0; }

char explicitDrive(std::string_view path) {
    if (path.size() < 2 || path[1] != ':' || isPathSeparator(path[0]) || path[0] == '\0') return 0;
    return toUpperAscii(path[0]);
}

std::string asDirectory(std::string_view path) {
    if (path.empty()) return ".";
    if (isBareDrive(path)) return std::string(path) + ".";
    // The root is "C:\" (3 characters) with a drive and "\" (1) without, so neither loses its
    // separator.
    std::size_t rootLength = explicitDrive(path) ? 3 : 1;
    if (path.size() > rootLength && isPathSeparator(path.back())) path.remove_suffix(1);
    return std::string(path);
}

PathParts splitLastElement(std::string_view path) {
    // Starting behind the drive splits "A:FOO" into "A:" and "FOO" although it holds no separator.
    std::size_t cut = explicitDrive(path) ? 2 : 0;
    for (std::size_t i = cut; i < path.size(); ++i) {
        if (isPathSeparator(path[i])) cut = i + 1;
    }
    return {std::string(path.substr(0, cut)), std::string(path.substr(cut))};
}

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string out(directory);
    // An empty directory gets no separator, since "\FOO" would point at the root.
    bool needsSeparator = !out.empty() && !isPathSeparator(out.back()) && !isBareDrive(out);
    if (needsSeparator) out += '\\';
    out += name;
    return out;
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace dos
