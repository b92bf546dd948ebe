/*
 * Builds a full upper-case path from a typed name and refuses whatever breaks the 8.3 rules. The
 * name's characters are checked first, then the drive is split off, the current directory put in
 * front where needed, and the result checked element by element and for length. The session
 * overload only supplies the drive and a directory lookup to the general one.
 */
#include "services/file_name.h"

#include <cctype>
#include <vector>

#include "services/run_error.h"

namespace services {

namespace {

constexpr std::size_t kLongestPath = 79;  // DOS's path buffer, less its terminating NUL
constexpr std::string_view kRefused = "\"+,;<=>[]|";

bool isRefusedCharacter(unsigned char c) {
    return c < 32 || c >= 127 || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isWildcard(char c) { return c == '*' || c == '?'; }

std::vector<std::string_view> splitElements(std::string_view path) {
    std::vector<std::string_view> elements;
    std::size_t start = 0;
    // The loop runs one step past the text so that the last element is stored too. A trailing
    // slash therefore gives an empty last element, which isValidElement refuses.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            elements.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return elements;
}

// An 8.3 element: "." and ".." pass; otherwise a base of at most 8 and an
// extension of at most 3 characters around at most one dot.
bool isValidElement(std::string_view element, bool isLast, bool allowWildcards) {
    if (element == "." || element == "..") return true;
    if (element.empty()) return false;
    // Without a dot this is npos, and the base below becomes the whole element.
    std::size_t dot = element.find('.');
    std::string_view base = element.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : element.substr(dot + 1);
    // The split is at the first dot, so a second dot shows up in the extension: "A.B.C" leaves
    // "B.C" and is refused.
    if (base.size() > 8 || extension.size() > 3 || extension.find('.') != std::string_view::npos) return false;
    for (char c : element)
        if (isWildcard(c) && !(isLast && allowWildcards)) return false;
    return true;
}

}  // namespace

std::string completeFileName(std::string_view name, char currentDrive,
                             const std::function<std::string(char drive)>& currentDirectory, bool allowWildcards,
                             std::source_location where) {
    // Every refusal carries the caller's call site, not a place in here.
    auto refuse = [&] { return RunError(badFileName, where); };
    for (unsigned char c : name)
        if (isRefusedCharacter(c)) throw refuse();

    char drive = currentDrive;
    std::string_view rest = name;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(rest[0]))) throw refuse();
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest.remove_prefix(2);
    }
    // A colon is accepted only as the second character, and a drive alone such as "C:" names no
    // file.
    if (rest.find(':') != std::string_view::npos || rest.empty()) throw refuse();

    std::string full;
    if (rest.front() == '\\' || rest.front() == '/') {
        full = std::string(1, drive) + ":";
    } else {
        // A relative name uses the directory of its own drive: with C:\WORK current on C,
        // "c:data.txt" becomes C:\WORK\DATA.TXT. The lookup must not return an empty string, since
        // back() is called on it. A root such as "C:\" already ends in a backslash and gets no
        // second one.
        full = currentDirectory(drive);
        if (full.back() != '\\') full += '\\';
    }
    full += rest;

    // Skips the drive, colon and first slash. The elements of the current directory are checked
    // along with those of the name.
    std::vector<std::string_view> elements = splitElements(std::string_view(full).substr(3));
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!isValidElement(elements[i], i + 1 == elements.size(), allowWildcards)) throw refuse();
    // Measured on the completed path, so a short name can still be refused in a deep directory.
    if (full.size() > kLongestPath) throw refuse();

    for (char& c : full)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return full;
}

std::string completeFileName(const dos::Session& session, std::string_view name, bool allowWildcards,
                             std::source_location where) {
    return completeFileName(
        name, session.currentDrive(), [&session](char drive) { return session.currentDirectory(drive); },
        allowWildcards, where);
}

}  // namespace services
