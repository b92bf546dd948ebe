/*
 * Decides from the host arguments how the interpreter starts. Options with a leading dash are
 * judged first, on the separate arguments; after that the arguments become one string, which is
 * scanned for "/C".
 */
#include "shell/invocation.h"

#include "shell/command_line.h"

namespace shell {

namespace {

// An empty argument in the middle still adds its blank: "A", "", "B" gives two blanks between A
// and B.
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
    // Only the first argument is ever examined, since each way through the body leaves the loop. A
    // dash after "/C" therefore belongs to the command.
    for (const std::string& argument : arguments) {
        if (!argument.starts_with('-')) break;  // the command tail begins
        if (argument == "-h" || argument == "--help") return {Invocation::Mode::help, ""};
        if (argument == "--version") return {Invocation::Mode::version, ""};
        return {Invocation::Mode::usageError, "unrecognized option '" + argument + "'"};
    }
    std::string tail = joinWithBlanks(arguments);
    // Comparing i + 1 with the size keeps an empty tail from wrapping below zero. In "/P /CDIR"
    // the match is at 3, after a blank, and the line is "DIR".
    for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
        bool startsWord = i == 0 || isSeparator(tail[i - 1]);
        if (startsWord && tail[i] == '/' && (tail[i + 1] == 'C' || tail[i + 1] == 'c')) {
            return {Invocation::Mode::oneLine, tail.substr(i + 2)};
        }
    }
    return {Invocation::Mode::interactive, ""};
}

// The command names are typed out here apart from the lookup table, so a change there needs one
// here.
std::string_view usageText() {
    return "Usage: kavren-command [/C command line]\n"
           "The DOS command interpreter of kavren, seen from DOS as C:\\COMMAND.COM.\n"
           "\n"
           "With /C it runs one command line and exits with that command's status;\n"
           "without it, it reads command lines at a prompt until EXIT or end of input.\n"
           "On a terminal the line at the prompt can be edited, and the up and down\n"
           "arrow keys recall the earlier lines of the session.\n"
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
           "  /C LINE    run LINE and exit with its status\n"
           "  -h, --help show this text\n"
           "  --version  show the version\n";
}

}  // namespace shell
