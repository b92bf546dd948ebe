#pragma once
// The dialogue with the user: clear the screen, print whole lines, read one
// typed line after a prompt, and the key wait of the failure report. Whether
// standard input and output are the interactive console is decided once,
// when the console is made, before the run begins.

#include <chrono>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "dos/prompt_history.h"

namespace terminal {
class TerminalLineEditor;
}

namespace services {

struct ConsoleModes {
    bool inputRedirected = false;
    bool outputRedirected = false;
};

// From the first console on, Ctrl-C (SIGINT) is caught for the rest of the
// process and never ends kavren by its signal: at the prompt it is a break,
// while a command runs it ends the command (see command_runner.h), and
// anywhere else it is only noted (breakPending), for a long step of kavren's
// own to stop at. SIGTERM, SIGHUP and SIGPIPE (a closed output), and a
// SIGINT that a process sent rather than the terminal, are caught the same
// way and also stop the run (stopSignal): it ends what runs, cleans up as
// after Ctrl-C and ends with 128 + the signal.
class Console {
public:
    Console();  // decides the modes from whether fd 0 and fd 1 are terminals
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    const ConsoleModes& modes() const { return modes_; }
    bool isInteractive() const { return !modes_.inputRedirected && !modes_.outputRedirected; }

    // Clears the terminal and homes the cursor by the terminal's own sequence
    // (terminal/terminal_capabilities.h); writes nothing when output is
    // redirected or the terminal has no such sequence (TERM=dumb).
    void clearScreen() const;

    // Writes the text unchanged and ends the line with CR LF.
    void printLine(std::string_view text) const;

    // Writes the prompt unchanged and returns the typed line without its
    // Enter, untrimmed. With input and output on a terminal the line is
    // edited as at the interpreter's prompt (terminal/terminal_line_editor.h),
    // and the up and down arrows recall the lines typed before, in this run
    // and, with keepHistory(), in earlier ones; without an editor the
    // terminal's own line editing applies. With input redirected a line is
    // read from stdin and nothing is echoed, but the prompt's line is ended
    // (CR LF) once the line is read. Ctrl-C, typed or sent, from the moment
    // the prompt shows (just before a read begins too), throws BreakAtPrompt
    // either way, after the typed text. Exhausted input raises RunError 62.
    std::string promptLine(std::string_view prompt, std::source_location where);

    // Lines typed on a terminal are kept in `history` too, and recalled from it.
    void keepHistory(dos::PromptHistory history) { history_ = std::move(history); }

    // The user gets `pause` to read a report before a key ends the program:
    // keys typed before or during the pause are thrown away unseen. The
    // terminal stops echoing, and reads Ctrl-C as a plain key, before the
    // pause begins; a SIGINT sent all the same is only noted, so the run
    // still ends with its own status. SIGTERM, SIGHUP or SIGPIPE ends the
    // pause and the wait, and so does one that came before them.
    void waitForKey(std::chrono::milliseconds pause) const;

private:
    std::string editedLine(std::string_view prompt, std::source_location where);

    ConsoleModes modes_;
    std::optional<dos::PromptHistory> history_;
    std::unique_ptr<terminal::TerminalLineEditor> editor_;  // made at the first prompt on a terminal
    bool editorTried_ = false;
};

// True when Ctrl-C was pressed (or a signal of stopSignal() came) since the
// last clearBreak().
bool breakPending();
void clearBreak();
// The first signal sent to stop the run, 0 when none came; a Ctrl-C typed
// at the terminal is a break only.
int stopSignal();

// Writes bytes straight to standard output (standard error), unbuffered.
void writeOut(std::string_view bytes);
void writeError(std::string_view bytes);

}  // namespace services
