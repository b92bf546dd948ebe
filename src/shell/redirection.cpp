/*
 * Copies a command line character by character into the command text and diverts each unquoted '<'
 * or '>' with its file name into the redirections. No file is opened here; the result is only text
 * for applyRedirections. "DIR>X /W" becomes the command "DIR /W" with output "X".
 */
#include "shell/redirection.h"

#include <vector>

#include "shell/command_line.h"

namespace shell {

namespace {

bool endsRedirectionName(char c) { return isSeparator(c) || c == '/' || c == '<' || c == '>' || c == '|'; }

// Reads the file name that starts at or after `position` (blanks skipped) and
// moves `position` past it. Empty when no name follows.
std::string readRedirectionName(std::string_view line, std::size_t& position) {
    while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) ++position;
    std::size_t begin = position;
    while (position < line.size() && !endsRedirectionName(line[position])) ++position;
    std::string name(line.substr(begin, position - begin));
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

}  // namespace

RedirectedCommand extractRedirections(std::string_view line) {
    RedirectedCommand result;
    std::vector<bool> quoted = quotedPositions(line);
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // `quoted` is indexed by positions in the original line, so it must be read with `i`, not
        // with the length of result.command.
        if (quoted[i] || (c != '<' && c != '>')) {
            result.command += c;
            ++i;
            continue;
        }
        // The bound check comes before the look ahead, so a '>' that ends the line is not read
        // past.
        bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
        i += append ? 2 : 1;
        std::string name = readRedirectionName(line, i);
        // `i` is already past the operator, so the scan goes on and still collects the rest of the
        // command.
        if (name.empty()) {
            result.syntaxError = true;
            continue;
        }
        if (c == '<') {
            result.redirections.input = std::move(name);
        } else {
            result.redirections.output = std::move(name);
            // Set together with the name, so in ">>A >B" the later plain '>' also clears the
            // append flag.
            result.redirections.append = append;
        }
    }
    return result;
}

}  // namespace shell
