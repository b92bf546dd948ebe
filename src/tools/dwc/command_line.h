#pragma once
// The archiver's command line, in the manner of ARC and DWC: a command
// letter, the archive, then file names or patterns.
//
//   DWC a NAME [files...]     add files (replacing members of the same name)
//   DWC m NAME [files...]     move files in: add, then delete them
//   DWC -M= NAME [files...]   the same as m
//   DWC t NAME, DWC -T NAME   test every member
//   DWC l NAME, DWC v NAME    list the members
//   DWC x NAME [members...]   extract into the current directory (also e)
//
// The option o (as "-o", or after the command letter: "xo") lets extraction
// overwrite existing files. Files default to *.* and members to all.

#include <string>
#include <vector>

namespace tools::dwc {

enum class Action { add, move, test, list, extract, help, version };

struct CommandLine {
    Action action = Action::help;
    std::string archive;
    std::vector<std::string> names;   // files to pack, or members to extract
    bool overwrite = false;
};

// Throws tools::UsageError for a command line that names no known command or no archive.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of -h, -? and --help.
std::string usageText();

}  // namespace tools::dwc
