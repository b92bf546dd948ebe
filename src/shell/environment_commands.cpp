// SET and PATH: the DOS environment, which is this process's environment and
// so every program's started from here.

#include <cstdlib>
#include <unistd.h>

#include "dos/ascii_case.h"
#include "shell/command_line.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"

extern char** environ;

namespace shell {

namespace {

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

void setVariable(const std::string& name, std::string_view value) {
    if (value.empty()) {
        ::unsetenv(name.c_str());
    } else {
        ::setenv(name.c_str(), std::string(value).c_str(), 1);
    }
}

}  // namespace

// SET alone lists the environment; SET NAME=VALUE sets a variable (its name
// upper-cased) and SET NAME= removes it.
int runSet(CommandContext& context, std::string_view tail) {
    std::string_view text = trimTrailingBlanks(skipBlanks(tail));
    if (text.empty()) {
        for (char** variable = environ; variable && *variable; ++variable) context.console.out.line(*variable);
        return commandSucceeded;
    }
    std::size_t equals = text.find('=');
    if (equals == 0 || equals == std::string_view::npos) {
        context.console.err.line(message::syntaxError);
        return commandFailed;
    }
    setVariable(dos::toUpperAscii(text.substr(0, equals)), text.substr(equals + 1));
    return commandSucceeded;
}

// PATH alone shows the search path; PATH ; clears it; PATH DIR;DIR sets it.
int runPath(CommandContext& context, std::string_view tail) {
    std::string_view text = trimTrailingBlanks(skipBlanks(tail));
    if (!text.empty() && text.front() == '=') text = skipBlanks(text.substr(1));
    if (text.empty()) {
        const char* path = std::getenv("PATH");
        context.console.out.line(path && *path ? "PATH=" + std::string(path) : std::string(message::noPath));
        return commandSucceeded;
    }
    std::string path = text == ";" ? std::string() : dos::toUpperAscii(text);
    setVariable("PATH", path);
    return commandSucceeded;
}

}  // namespace shell
