#pragma once
// PKUNPAK's command line:
//
//   PKUNPAK [-t|-v] [-o] archive[.ARC] [member-patterns...]
//
// -t tests every member without writing, -v lists the members, -o lets
// extraction overwrite files that were there before it, each in either case;
// -h, -?, --help and --version answer and end. Options may stand anywhere and
// be grouped (-to); "--" ends them (options/option_parser.h).

#include <string>
#include <vector>

namespace tools::pkunpak {

enum class Action { extract, test, list, help, version };

struct CommandLine {
    Action action = Action::extract;
    bool overwrite = false;
    std::string archive;
    std::vector<std::string> patterns;  // DOS wildcard patterns of member names; none means all
};

// Throws tools::UsageError for an unknown option, two actions, or no archive.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of -h, -? and --help, for the program called `name`.
std::string usageText(const std::string& name);

}  // namespace tools::pkunpak
