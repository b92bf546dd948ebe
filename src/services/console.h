#pragma once
// The dialogue with the user: clear the screen, print whole lines, read one
// typed line after a prompt. Whether standard input and output are the
// interactive console is decided once, before the run begins.

#include <source_location>
#include <string>
#include <string_view>

namespace services {

struct ConsoleModes {
    bool inputRedirected = false;
    bool outputRedirected = false;
};

// Decides the two flags from whether fd 0 and fd 1 are terminals, and from
// then on catches Ctrl-C (SIGINT), which never ends kavren by its signal: at
// the prompt it is a break, while a command runs it ends the command (see
// command_runner.h), and anywhere else it is only noted (breakPending), for a
// long step of kavren's own to stop at. Called once at start-up; later calls
// change nothing.
void initializeConsole();
const ConsoleModes& consoleModes();

// True when Ctrl-C was pressed since the last clearBreak().
bool breakPending();
void clearBreak();

// Clears the terminal and homes the cursor; writes nothing when output is redirected.
void clearScreen();

// Writes the text unchanged and ends the line with CR LF.
void printLine(std::string_view text);

// Writes the prompt unchanged and returns the typed line without its Enter,
// untrimmed. On a terminal the terminal's own line editing applies. With
// input redirected a line is read from stdin and nothing is echoed, but the
// prompt's line is ended (CR LF) once the line is read. Ctrl-C, typed or sent,
// throws BreakAtPrompt either way. Exhausted input raises RunError 62.
std::string promptLine(std::string_view prompt, std::source_location where = std::source_location::current());

// Writes bytes straight to standard output, unbuffered.
void writeOut(std::string_view bytes);

}  // namespace services
