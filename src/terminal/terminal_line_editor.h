#pragma once
// Line editing at a prompt on a terminal, shared by the interpreter's prompt
// and kavren's target prompt: the typed line can be edited, and earlier lines
// are recalled with the arrow keys. The history lives in memory, as DOSKEY's
// did; a program may hand in earlier lines to start it with. Only a terminal
// gets an editor: redirected input is read byte by byte by the program as
// before.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace terminal {

struct EditedLine {
    enum class End { enter, endOfInput, interrupted };
    End end = End::enter;
    std::string text;  // without its line end; for `interrupted`, what was typed so far
};

struct LineEditorSettings {
    std::string program;               // the name ~/.editrc settings are read under
    std::vector<std::string> history;  // earlier lines, oldest first
    // When set, a signal that interrupts the wait for a key ends the line as
    // `interrupted` if this says so (kavren's Ctrl-C at its prompt), with the
    // cursor after the typed text and the terminal as it was before. When not
    // set, a signal while editing puts the terminal back before it takes effect.
    std::function<bool()> interrupted;
};

class TerminalLineEditor {
public:
    virtual ~TerminalLineEditor() = default;
    // Shows `prompt`, lets the user edit a line and returns it; a line that
    // is not blank goes into the history. Ctrl-D on an empty line is the end
    // of input.
    virtual EditedLine readLine(const std::string& prompt) = 0;
};

// An editor on `inputFd` that echoes to standard output, or none when either
// is no terminal or kavren was built without libedit.
std::unique_ptr<TerminalLineEditor> openTerminalLineEditor(int inputFd, LineEditorSettings settings);

}  // namespace terminal
