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
           "Exit status: 0 when every member was extracted (or tested) and verified,\n"
           "1 when any member failed or the archive is damaged, 2 when the archive\n"
           "could not be read at all (not found, not an ARC file) or on a usage error.\n";
}

}  // namespace tools::pkunpak
