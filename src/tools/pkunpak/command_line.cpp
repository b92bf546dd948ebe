#include "tools/pkunpak/command_line.h"

#include "tools/common/program.h"

namespace tools::pkunpak {

namespace {

CommandLine only(Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

void setAction(CommandLine& line, Action action, const std::string& option) {
    if (line.action != Action::extract && line.action != action) throw UsageError("option " + option + " conflicts with an earlier one");
    line.action = action;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-?" || argument == "-h") return only(Action::help);
        if (argument == "--version") return only(Action::version);
        if (argument.size() >= 2 && argument[0] == '-') {
            for (std::size_t i = 1; i < argument.size(); ++i) {
                switch (argument[i] | 0x20) {
                case 't': setAction(line, Action::test, argument); break;
                case 'v': setAction(line, Action::list, argument); break;
                case 'o': line.overwrite = true; break;
                default: throw UsageError("unknown option " + argument);
                }
            }
        } else if (line.archive.empty()) {
            line.archive = argument;
        } else {
            line.patterns.push_back(argument);
        }
    }
    if (line.archive.empty()) throw UsageError("no archive named");
    return line;
}

std::string usageText() {
    return "Usage: PKUNPAK [-t|-v] [-o] archive[.ARC] [member...]\n"
           "Extracts the members of an ARC archive into the current directory.\n"
           "\n"
           "Options:\n"
           "  archive   a DOS path; .ARC is added when the name has no extension\n"
           "  member    DOS wildcard patterns of the members to take (default all)\n"
           "  -t        test every member's CRC and size, write nothing\n"
           "  -v        list the members: name, size, method, ratio, date, time, CRC\n"
           "  -o        overwrite files that were there before the extraction\n"
           "  -h, -?, --help, --version\n"
           "\n"
           "Members go into the current directory only, each in its own spelling: an 8.3\n"
           "name (which DOS finds in any case: a file of that name is its file) or any\n"
           "other name of 1 to 12 bytes without a path, a drive or control bytes (a device\n"
           "name among them), which DOS sees under its alias; other names are refused.\n"
           "The lines name an 8.3 member as DOS does. Each member is written under a hidden\n"
           "temporary name and put in place once its CRC and size check out. Started\n"
           "from a host shell, an archive argument holding a '/', or naming an existing\n"
           "host file, is a host path.\n"
           "\n"
           "ARC's password encryption leaves no mark in an archive: a member encrypted\n"
           "with a password reads as damaged data, and is reported as \"damaged, or\n"
           "encrypted with a password\".\n"
           "\n"
           "Exit status:\n"
           "  0  every member was extracted (or tested) and verified\n"
           "  1  a member failed for another reason (a name refused, a file not\n"
           "     overwritten, a write error), or no member matched\n"
           "  2  the archive could not be read at all (not found, not an ARC file),\n"
           "     or a usage error\n"
           "  3  a member is damaged, or encrypted with a password (its data did not\n"
           "     decode, or failed its CRC or size), or the archive's structure is\n"
           "     damaged\n"
           "  4  the archive is truncated\n"
           "  5  a member's method is not supported\n"
           "With several failures, the first of those with status 3, 4 or 5 decides.\n";
}

}  // namespace tools::pkunpak
