/*
 * Turns PKUNPAK's arguments into a CommandLine and holds its help text. The option parser reports
 * each switch as a row of a table; parseCommandLine() folds the upper-case rows onto the
 * lower-case ones, lets at most one of test and list be chosen, and takes the first operand as the
 * archive and the rest as member patterns. Help and version are answered before actions and
 * operands are checked, so they need no archive.
 */
#include "tools/pkunpak/command_line.h"

#include "options/option_parser.h"
#include "tools/common/program.h"

namespace tools::pkunpak {

namespace {

// The values are compared with rows of kOptions, so the two lists must keep the same order.
enum Option : std::size_t { help = options::kHelp, version = options::kVersion, test, list, overwrite };

// The switches in either case, as DOS programs took them.
constexpr options::OptionSpec kOptions[] = {
    options::kHelpOption, options::kVersionOption, {nullptr, 't'}, {nullptr, 'v'}, {nullptr, 'o'},
    {nullptr, 'T'},       {nullptr, 'V'},          {nullptr, 'O'},
};
constexpr std::size_t kUpperCaseOffset = 3;  // 'T' is 't' and so on

// The archive stays empty here, so a caller must look at the action before using it.
CommandLine only(Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

// Extract is the default and here means that no action was chosen yet. Repeating a switch is
// harmless (-t -T), while -t -v fails at the second one and names v.
void setAction(CommandLine& line, Action action, char letter) {
    if (line.action != Action::extract && line.action != action)
        throw UsageError(std::string("option -") + letter + " conflicts with an earlier one");
    line.action = action;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    // DOS's own way of asking for help; getopt would take '?' for an error.
    for (const std::string& argument : arguments)
        if (argument == "-?") return only(Action::help);
    const options::ParsedArguments parsed = options::parse(kOptions, arguments);
    if (parsed.has(help)) return only(Action::help);
    if (parsed.has(version)) return only(Action::version);
    CommandLine line;
    for (const options::FoundOption& option : parsed.options) {
        // 'V' stands three rows after 'v', so its row minus 3 is list. The letter below is still
        // looked up by the original row, so that a message quotes the switch as typed.
        const std::size_t row = option.row >= test + kUpperCaseOffset ? option.row - kUpperCaseOffset : option.row;
        const char letter = kOptions[option.row].shortName;
        if (row == test) setAction(line, Action::test, letter);
        if (row == list) setAction(line, Action::list, letter);
        if (row == overwrite) line.overwrite = true;
    }
    // This check has to come first, because front() and begin() + 1 need at least one operand.
    // "-to FOO *.TXT" gives test, overwrite, archive FOO and one pattern; FOO is kept as typed,
    // with no extension added.
    if (parsed.operands.empty()) throw UsageError("no archive named");
    line.archive = parsed.operands.front();
    line.patterns.assign(parsed.operands.begin() + 1, parsed.operands.end());
    return line;
}

// Only the first line takes the name, so the line breaks further down hold for a name of any
// length. The exit status list describes what ExitStatus in failure.cpp works out, so the two must
// change together.
std::string usageText(const std::string& name) {
    return "Usage: " + name + " [-t|-v] [-o] ARCHIVE[.ARC] [MEMBER]...\n"
           "Extract the members of an ARC archive into the current directory.\n"
           "\n"
           "The ARC unpacker of kavren, seen from DOS as C:\\DOS\\PKUNPAK.EXE. ARCHIVE is\n"
           "a DOS path (.ARC is added when the name has no extension); started from a\n"
           "host shell, one holding a '/', or naming an existing host file, is a host\n"
           "path. MEMBERs are DOS wildcard patterns of the members to take (default all).\n"
           "\n"
           "Options:\n"
           "  -t              test every member's CRC and size, write nothing\n"
           "  -v              list the members: name, size, method, ratio, date, time, CRC\n"
           "  -o              overwrite files that were there before the extraction\n"
           "  -h, -?, --help  show this help and exit\n"
           "      --version   show the version and exit\n"
           "\n"
           "Members go into the current directory only, each in its own spelling: an 8.3\n"
           "name (which DOS finds in any case: a file of that name is its file) or any\n"
           "other name of 1 to 12 bytes without a path, a drive or control bytes (a device\n"
           "name among them), which DOS sees under its alias; other names are refused.\n"
           "The lines name an 8.3 member as DOS does. Each member is written under a hidden\n"
           "temporary name and put in place once its CRC and size check out.\n"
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
