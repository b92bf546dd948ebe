#pragma once
// How kavren-command was started: "/C line" runs one line, an empty tail the
// prompt, and --help / --version answer a host shell.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Invocation {
    enum class Mode { oneLine, interactive, help, version, usageError };
    Mode mode = Mode::interactive;
    std::string line;  // for oneLine: everything after the "C" of "/C"; for usageError: what was wrong
};

// The command tail is the arguments joined with single blanks, so a caller
// that passes "/C CD >TEMP.$$$" as one argument and a user typing
// `kavren-command /c dir c:` mean the same. "/C" may be in any case and
// written against the command ("/CDIR"); other switches (/P, /E:nnnn) and a
// location argument before it are accepted and ignored. Host-style options
// come first, read by getopt_long (options/option_parser.h): -h or --help,
// --version, "--"; any other word that leads with '-' before the command
// tail is a usage error. From the first other word on, every word is the
// DOS command tail, whatever it holds.
Invocation parseInvocation(const std::vector<std::string>& arguments);

// The text of -h and --help, for the program called `name`.
std::string usageText(const std::string& name);

}  // namespace shell
