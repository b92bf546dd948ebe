#include "tools/dwc/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "tools/common/program.h"

namespace tools::dwc {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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
        std::string word(defaults.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (!isOption(word, 'b')) throw UsageError("DWCOPT: unknown option '" + word + "' (DWCOPT may hold only -B)");
        line.best = true;
        at += word.size();
    }
}

// The command word: "a", "xo", "-M=", "-M", "-T", "-a", ... The archive name
// may be attached to "-M=" ("-M=FOO"); it is returned in `attached`.
std::optional<Action> parseCommandWord(const std::string& word, CommandLine& line, std::string& attached) {
    std::string text = lowerCase(word);
    if (!text.empty() && (text[0] == '-' || text[0] == '/')) text.erase(0, 1);
    if (text.size() >= 2 && text[0] == 'm' && text[1] == '=') {
        attached = word.substr(word.find('=') + 1);
        return Action::move;
    }
    if (text.empty()) return std::nullopt;
    std::optional<Action> action = actionOfLetter(text[0]);
    if (!action) return std::nullopt;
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

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::string_view defaults) {
    CommandLine line;
    applyDefaults(defaults, line);
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
        if (argument == "-?" || argument == "/?" || argument == "?" || argument == "--help" || argument == "-h") return line;
        if (argument == "--version") {
            line.action = Action::version;
            return line;
        }
        if (isOption(argument, 'o'))
            line.overwrite = true;
        else if (isOption(argument, 'b'))
            line.best = true;
        else
            words.push_back(argument);
    }
    if (words.empty()) throw UsageError("no command given");
    std::string attached;
    std::optional<Action> action = parseCommandWord(words[0], line, attached);
    if (!action) throw UsageError("unknown command: " + words[0]);
    line.action = *action;
    std::size_t next = 1;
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
    if (line.names.empty() && (line.action == Action::add || line.action == Action::move)) line.names.push_back("*.*");
    return line;
}

std::string usageText() {
    return "DWC archiver: writes, tests, lists and extracts DWC archives.\n"
           "\n"
           "Usage: DWC command NAME [files...]\n"
           "  a NAME [files]     add files to NAME.DWC (members of the same name are replaced)\n"
           "  m NAME [files]     move files into NAME.DWC: add them, then delete them\n"
           "  -M= NAME [files]   the same as m\n"
           "  t NAME, -T NAME    test every member of NAME.DWC (CRC and size)\n"
           "  l NAME, v NAME     list the members: name, sizes, method, ratio, date and time\n"
           "  x NAME [members]   extract members into the current directory (e is the same)\n"
           "\n"
           "Options:\n"
           "  -o, xo             overwrite existing files when extracting\n"
           "  -B, aB, mB         best compression when packing: smaller, slower\n"
           "  DWCOPT=-B          in the environment: -B by default (DWCOPT may hold only -B)\n"
           "  -h, -?, --help     this text\n"
           "  --version          the version\n"
           "\n"
           "NAME gets the extension .DWC when it has none. Files default to *.*, members to\n"
           "all; both may use the DOS wildcards * and ?. Names are DOS paths; started from a\n"
           "host shell, a name holding '/' or naming an existing host file is a host path.\n"
           "A file whose host name has 1 to 12 bytes, no path, drive or control bytes is\n"
           "stored under that name (an 8.3 one when DOS shows it under it), any other under\n"
           "its DOS name; x writes members back by the same rule.\n"
           "Exit status: 0 on success, 1 when a member or file failed, 2 for a wrong command\n"
           "line and for an archive that is missing or no DWC archive.\n";
}

}  // namespace tools::dwc
