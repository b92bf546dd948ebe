#pragma once
// Redirections of one command: "<file", ">file" and ">>file" anywhere on the
// line, with or without blanks before the name, outside double quotes. The
// text is removed before the command sees its line.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Redirections {
    std::optional<std::string> input;   // "<NAME"
    std::optional<std::string> output;  // ">NAME" or ">>NAME"; a later one replaces an earlier one
    bool append = false;                // the output was given with ">>"
};

struct RedirectedCommand {
    std::string command;  // the line without its redirections
    Redirections redirections;
    bool syntaxError = false;  // '<' or '>' without a file name
};

// The name ends at a separator, the switch character, '<', '>' or '|'; one
// trailing ':' is dropped, so ">NUL:" is ">NUL".
RedirectedCommand extractRedirections(std::string_view line);

}  // namespace shell
