#pragma once
// Line editing at the interpreter's prompt on a terminal: the typed line can
// be edited, and earlier lines of the session are recalled with the arrow
// keys. The history lives in memory only, as DOSKEY's did, and ends with the
// interpreter. Only a terminal gets an editor: redirected input is read byte
// by byte as before (line_input.h).

#include <memory>
#include <optional>
#include <string>

namespace shell {

class TerminalLineEditor {
public:
    virtual ~TerminalLineEditor() = default;
    // Shows `prompt`, lets the user edit a line and returns it without its
    // line end (and adds it to the history); empty at end of input (Ctrl-D on
    // an empty line).
    virtual std::optional<std::string> readLine(const std::string& prompt) = 0;
};

// An editor on `inputFd` that echoes to standard output, or none when either
// is no terminal or kavren-command was built without libedit.
std::unique_ptr<TerminalLineEditor> openTerminalLineEditor(int inputFd);

}  // namespace shell
