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
// The dash forms (-o, -B, -T, -M=, grouped as -xo) are read by getopt_long
// (options/option_parser.h), so "--" ends them; the command word and the
// slash switches (/o, /B) are read as DOS wrote them.
// Options, anywhere on the line or after the command letter ("xo", "aB"):
//   o  extraction may overwrite existing files;
//   B  best compression when packing: fewer codes for the same LZW stream,
//      slower (member_packer.h); the other commands ignore it.
// Files default to *.* and members to all.
//
// Default options come from the environment variable DWCOPT, as DOS
// archivers took theirs: blank-separated words, each -B or /B (any case), for
// example DWCOPT=-B. Anything else there is refused, so that a mistyped
// default never goes unnoticed; overwriting is never a default.

#include <string>
#include <string_view>
#include <vector>

namespace tools::dwc {

enum class Action { add, move, test, list, extract, help, version };

struct CommandLine {
    Action action = Action::help;
    std::string archive;
    std::vector<std::string> names;   // files to pack, or members to extract
    bool overwrite = false;
    bool best = false;                // -B
};

// Throws tools::UsageError for a command line that names no known command or no
// archive, and for `defaults` (the value of DWCOPT) holding anything but -B.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::string_view defaults = {});

// The text of -h, -? and --help, for the program called `name`.
std::string usageText(const std::string& name);

}  // namespace tools::dwc
