/*
 * Turns the argument list and the DWCOPT text into one CommandLine. parseCommandLine() drives it:
 * the defaults come first, then the DOS help forms, the dash options, the slash switches among the
 * operands, and last the words left over, which give the command (when no dash option gave it),
 * the archive and the names. The helpers fill the same CommandLine and share two values outside
 * it, the command found so far and an archive name attached to "M=". Input that does not fit ends
 * in a UsageError.
 */
#include "tools/dwc/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "options/option_parser.h"
#include "tools/common/program.h"

namespace tools::dwc {

namespace {

std::string lowerCase(std::string text) {
    // tolower() is defined only for EOF and values that fit an unsigned char, so a byte above 127
    // must not reach it as a negative char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The argument must already be lower case; both callers see to that.
std::optional<Action> actionOfLetter(char letter) {
    switch (letter) {
    case 'a': return Action::add;
    case 'm': return Action::move;
    case 't': return Action::test;
    case 'l':
    case 'v': return Action::list;
    case 'x':
    case 'e': return Action::extract;
    default: return std::nullopt;
    }
}

// "-o" or "/o", "-B" or "/B", in either case.
bool isOption(const std::string& argument, char letter) {
    std::string text = lowerCase(argument);
    return text.size() == 2 && (text[0] == '-' || text[0] == '/') && text[1] == letter;
}

// DWCOPT: blank-separated default options; only -B may be among them.
void applyDefaults(std::string_view defaults, CommandLine& line) {
    std::size_t at = 0;
    while (at < defaults.size()) {
        if (defaults[at] == ' ' || defaults[at] == '\t') {
            ++at;
            continue;
        }
        std::size_t end = defaults.find_first_of(" \t", at);
        // Without a further blank the word runs to the end of the text. For "-B /b" the first word
        // is cut at index 2, and the second starts at 3 and takes the rest.
        std::string word(defaults.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (!isOption(word, 'b')) throw UsageError("DWCOPT: unknown option '" + word + "' (DWCOPT may hold only -B)");
        line.best = true;
        at += word.size();
    }
}

// The command word as DOS wrote it: "a", "xo", "/x", "/M=FOO", "m=FOO", ...
// The archive name may be attached after "M=": it is returned in `attached`.
std::optional<Action> parseCommandWord(const std::string& word, CommandLine& line, std::string& attached) {
    std::string text = lowerCase(word);
    if (!text.empty() && (text[0] == '-' || text[0] == '/')) text.erase(0, 1);
    // Tested before the option letters, since the loop below would refuse the "=". The name is cut
    // from `word`, not from the lowered `text`, so "/M=Foo" gives "Foo" as it was typed.
    if (text.size() >= 2 && text[0] == 'm' && text[1] == '=') {
        attached = word.substr(word.find('=') + 1);
        return Action::move;
    }
    // A lone "-" or "/" ends up here, and text[0] below needs at least one character.
    if (text.empty()) return std::nullopt;
    std::optional<Action> action = actionOfLetter(text[0]);
    if (!action) return std::nullopt;
    // Only o and b may follow the command letter: "xo" is extract with overwrite, while "add"
    // fails at its first "d". Flags set before a bad letter do not matter, because the caller
    // throws on nullopt.
    for (char option : text.substr(1)) {
        if (option == 'o')
            line.overwrite = true;
        else if (option == 'b')
            line.best = true;
        else
            return std::nullopt;
    }
    return action;
}

// The dash forms go through getopt_long: the switches -o and -B, and the
// commands -a, -m, -M=, -T, -l, -v, -x, -e, each in either case. -M takes
// what is written against it: "=" and the archive ("-M=", "-M=FOO"), or
// option letters as a command word takes them ("-mB").
constexpr options::OptionSpec kOptions[] = {
    options::kHelpOption, options::kVersionOption,
    {nullptr, 'o'}, {nullptr, 'O'}, {nullptr, 'b'}, {nullptr, 'B'},
    {nullptr, 'a'}, {nullptr, 'A'}, {nullptr, 'm', options::Argument::optional}, {nullptr, 'M', options::Argument::optional},
    {nullptr, 't'}, {nullptr, 'T'}, {nullptr, 'l'}, {nullptr, 'L'}, {nullptr, 'v'}, {nullptr, 'V'},
    {nullptr, 'x'}, {nullptr, 'X'}, {nullptr, 'e'}, {nullptr, 'E'},
};

void setAction(CommandLine& line, std::optional<Action>& command, Action action, const std::string& word) {
    // Compares actions, not letters, so "-x -e" passes as extract given twice, while "-a -x" is
    // refused.
    if (command && *command != action) throw UsageError("more than one command: " + word);
    command = action;
    line.action = action;
}

// A dash option found by getopt_long: a switch, or a command.
void applyDashOption(const options::FoundOption& option, CommandLine& line, std::optional<Action>& command, std::string& attached) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(kOptions[option.row].shortName)));
    const std::string word = std::string("-") + kOptions[option.row].shortName + option.value.value_or("");
    if (letter == 'o') return void(line.overwrite = true);
    if (letter == 'b') return void(line.best = true);
    // The dereference relies on each letter of kOptions other than o and b having a case in
    // actionOfLetter(); help and version have already returned in parseCommandLine(). A new
    // command letter has to go into both places.
    setAction(line, command, *actionOfLetter(letter), word);
    if (!option.value) return;
    // "-M=FOO" arrives with the value "=FOO" and leaves "FOO" in `attached`. A bare "-M=" leaves
    // it empty, so the archive is then taken from the words.
    if (option.value->starts_with('=')) return void(attached = option.value->substr(1));
    for (char written : lowerCase(*option.value)) {
        if (written == 'o') line.overwrite = true;
        else if (written == 'b') line.best = true;
        else throw UsageError("unknown command: " + word);
    }
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::string_view defaults) {
    CommandLine line;
    // Runs before the help test, so a bad word in DWCOPT is refused even when help was asked for.
    applyDefaults(defaults, line);
    // DOS's own ways of asking for help; getopt would take '?' for an error.
    for (const std::string& argument : arguments)
        if (argument == "-?" || argument == "/?" || argument == "?") return line;
    const options::ParsedArguments parsed = options::parse(kOptions, arguments);
    // The action is still the default, help, so returning the line as it stands asks for the help
    // text. Tested first, help wins when --version is given too.
    if (parsed.has(options::kHelp)) return line;
    if (parsed.has(options::kVersion)) {
        line.action = Action::version;
        return line;
    }
    // Kept apart from line.action, whose default of help cannot show whether a command was given.
    std::optional<Action> command;
    std::string attached;
    for (const options::FoundOption& option : parsed.options) applyDashOption(option, line, command, attached);
    // The slash switches /o and /B, anywhere, as DOS wrote them.
    std::vector<std::string> words;
    // Switches are taken out before any word is given a meaning, so in "/o x FOO" the "/o" is not
    // mistaken for the command word.
    for (const std::string& operand : parsed.operands) {
        if (isOption(operand, 'o'))
            line.overwrite = true;
        else if (isOption(operand, 'b'))
            line.best = true;
        else
            words.push_back(operand);
    }
    std::size_t next = 0;
    // A command given with a dash leaves all words to the archive and the names: after "-x", the
    // word "a" is an archive, not a command.
    if (!command) {
        // The command word: "a", "xo", "/x", "m=FOO", ...
        if (words.empty()) throw UsageError("no command given");
        command = parseCommandWord(words[next], line, attached);
        if (!command) throw UsageError("unknown command: " + words[next]);
        line.action = *command;
        ++next;
    }
    // An attached archive uses up no word, so "m=FOO A.TXT" packs A.TXT into FOO, whereas "m FOO
    // A.TXT" takes FOO from the words.
    if (!attached.empty()) {
        line.archive = attached;
    } else if (next < words.size()) {
        line.archive = words[next++];
    } else {
        throw UsageError("no archive named");
    }
    line.names.assign(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
    if ((line.action == Action::test || line.action == Action::list) && !line.names.empty())
        throw UsageError("unexpected argument: " + line.names.front());
    // Only packing gets a pattern filled in; for extract the list stays empty, which stands for
    // all members.
    if (line.names.empty() && (line.action == Action::add || line.action == Action::move)) line.names.push_back("*.*");
    return line;
}

// This text is not built from kOptions, so a letter added or changed there has to be changed here
// by hand.
std::string usageText(const std::string& name) {
    return "Usage: " + name + " COMMAND ARCHIVE[.DWC] [FILE]...\n"
           "Write, test, list and extract DWC archives.\n"
           "\n"
           "The DWC archiver of kavren, seen from DOS as C:\\DOS\\DWC.EXE.\n"
           "\n"
           "Commands:\n"
           "  a ARCHIVE [FILE]...    add files (members of the same name are replaced)\n"
           "  m ARCHIVE [FILE]...    move files in: add them, then delete them\n"
           "  -M= ARCHIVE [FILE]...  the same as m\n"
           "  t ARCHIVE, -T ARCHIVE  test every member (CRC and size)\n"
           "  l ARCHIVE, v ARCHIVE   list the members: name, sizes, method, ratio, date\n"
           "  x ARCHIVE [MEMBER]...  extract members into the current directory (also e)\n"
           "\n"
           "Options:\n"
           "  -o, /o, xo             overwrite existing files when extracting\n"
           "  -B, /B, aB, mB         best compression when packing: smaller, slower\n"
           "  -h, -?, --help         show this help and exit\n"
           "      --version          show the version and exit\n"
           "\n"
           "ARCHIVE gets the extension .DWC when it has none. FILEs default to *.*,\n"
           "MEMBERs to all; both may use the DOS wildcards * and ?. Names are DOS paths;\n"
           "started from a host shell, a name holding '/' or naming an existing host file\n"
           "is a host path. A file whose host name has 1 to 12 bytes, no path, drive or\n"
           "control bytes is stored under that name (an 8.3 one when DOS shows it under\n"
           "it), any other under its DOS name; x writes members back by the same rule.\n"
           "DWCOPT=-B in the environment makes -B the default (DWCOPT may hold only -B).\n"
           "\n"
           "Exit status: 0 on success, 1 when a member or file failed, 2 for a wrong\n"
           "command line and for an archive that is missing or no DWC archive.\n";
}

}  // namespace tools::dwc
