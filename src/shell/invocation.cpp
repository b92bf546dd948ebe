/*
 * Turns the program's argument words into a mode plus a text, and builds the help text. Host
 * options are parsed first; the remaining words are joined into one tail, which is searched for
 * the first "/C" that starts a word. Bad options come back as a mode too, so the caller does the
 * printing and picks the exit status.
 */
#include "shell/invocation.h"

#include "options/option_parser.h"
#include "shell/command_line.h"

namespace shell {

namespace {

// An empty argument before any text adds no blank, but a later one does: "A", "", "B" gives "A"
// and "B" with two blanks between.
std::string joinWithBlanks(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const std::string& argument : arguments) {
        if (!tail.empty()) tail += ' ';
        tail += argument;
    }
    return tail;
}

}  // namespace

Invocation parseInvocation(const std::vector<std::string>& arguments) {
    // The host-side options come before the command tail; every word from
    // the first one that is none on belongs to the DOS command line.
    constexpr options::OptionSpec kOptions[] = {options::kHelpOption, options::kVersionOption};
    options::ParsedArguments parsed;
    try {
        parsed = options::parse(kOptions, arguments, options::OptionPlace::beforeOperands);
    } catch (const options::UsageError& error) {
        return {Invocation::Mode::usageError, error.what()};
    }
    // Help is tested first, so it wins when both options are given.
    if (parsed.has(options::kHelp)) return {Invocation::Mode::help, ""};
    if (parsed.has(options::kVersion)) return {Invocation::Mode::version, ""};
    std::string tail = joinWithBlanks(parsed.operands);
    // Writing the bound as i + 1 keeps tail[i + 1] in range and avoids the unsigned wrap of size()
    // - 1 on an empty tail.
    for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
        bool startsWord = i == 0 || isSeparator(tail[i - 1]);
        if (startsWord && tail[i] == '/' && (tail[i + 1] == 'C' || tail[i + 1] == 'c')) {
            // The first match wins and the blank after it stays: "/c echo /c" gives " echo /c". A
            // bare "/C" gives an empty line, since substr accepts a start equal to the size.
            return {Invocation::Mode::oneLine, tail.substr(i + 2)};
        }
    }
    // Words without a "/C" are dropped here.
    return {Invocation::Mode::interactive, ""};
}

std::string usageText(const std::string& name) {
    return "Usage: " + name + " [/C LINE]\n"
           "Run DOS command lines over kavren's drives.\n"
           "\n"
           "The command interpreter of kavren, seen from DOS as C:\\COMMAND.COM. With /C\n"
           "it runs one command line and exits with that command's status; without it,\n"
           "it reads command lines at a prompt until EXIT or end of input. On a terminal\n"
           "the line at the prompt can be edited, and the up and down arrow keys recall\n"
           "the earlier lines of the session.\n"
           "\n"
           "Internal commands: CD CHDIR CLS COPY DEL DIR ECHO ERASE EXIT MD MKDIR PATH\n"
           "RD REM REN RENAME RMDIR SET TYPE VER, and X: to change drive. Other names\n"
           "are run as NAME.COM, NAME.EXE or NAME.BAT from the current directory or the\n"
           "DOS PATH. Redirection: <FILE, >FILE, >>FILE; pipes: A | B.\n"
           "\n"
           "Drives are the links in $KAVREN_HOME/dosdevices (by default\n"
           "~/.local/share/kavren/dosdevices).\n"
           "\n"
           "Options:\n"
           "  /C LINE        run LINE and exit with its status\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

}  // namespace shell
