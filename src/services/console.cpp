#include "services/console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "services/run_error.h"
#include "terminal/input_wait.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_line_editor.h"

namespace services {

namespace {

volatile sig_atomic_t gBreakTyped = 0;    // any of the signals came (breakPending)
volatile sig_atomic_t gStopSignal = 0;    // the first that a process sent (stopSignal)
volatile sig_atomic_t gEndingSignal = 0;  // SIGTERM, SIGHUP or SIGPIPE came: even the key wait ends

// Ctrl-C typed at the terminal comes from the kernel; every other signal of
// these was sent by a process, to stop the run.
void onSignal(int signal, siginfo_t* info, void*) {
    gBreakTyped = 1;
    const bool typed = signal == SIGINT && info != nullptr && info->si_code == SI_KERNEL;
    if (!typed && gStopSignal == 0) gStopSignal = signal;
    if (signal != SIGINT) gEndingSignal = 1;
}

bool breakCame() { return gBreakTyped != 0; }
bool endingSignalCame() { return gEndingSignal != 0; }

// Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGPIPE are noted, never fatal, and
// interrupt a read that waits for input: no SA_RESTART, so the prompt's read
// returns.
void catchBreak() {
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

// While the prompt waits: the terminal (the input's, else the screen's when
// only the input is redirected) does not echo "^C", so "*Break*" can follow
// the typed text directly.
class PromptTerminal {
public:
    PromptTerminal() : fd_(isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : STDOUT_FILENO) {
        if (tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
            restore_ = tcsetattr(fd_, TCSANOW, &quiet) == 0;
        }
    }
    ~PromptTerminal() {
        if (restore_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    PromptTerminal(const PromptTerminal&) = delete;
    PromptTerminal& operator=(const PromptTerminal&) = delete;

private:
    int fd_;
    termios saved_{};
    bool restore_ = false;
};

bool isTerminal(int fd) { return isatty(fd) == 1; }

enum class ReadOutcome { line, endOfInput, interrupted };

// Reads up to the next line feed, a byte at a time so that nothing after the
// line is taken from a shared standard input.
ReadOutcome readLineFromStdin(std::string& line) {
    for (;;) {
        char c;
        switch (terminal::readByte(STDIN_FILENO, c, breakCame)) {
            case terminal::ReadByte::broken:
                return ReadOutcome::interrupted;
            case terminal::ReadByte::endOfInput:
                return line.empty() ? ReadOutcome::endOfInput : ReadOutcome::line;
            case terminal::ReadByte::byte:
                if (c == '\n') return ReadOutcome::line;
                line.push_back(c);
                break;
        }
    }
}

}  // namespace

Console::Console() {
    modes_.inputRedirected = !isTerminal(STDIN_FILENO);
    modes_.outputRedirected = !isTerminal(STDOUT_FILENO);
    static const bool catching = (catchBreak(), true);
    (void)catching;
}

Console::~Console() = default;

bool breakPending() { return gBreakTyped != 0; }

int stopSignal() { return gStopSignal; }

void clearBreak() { gBreakTyped = 0; }

namespace {

void writeTo(int stream, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t count = ::write(stream, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report a console that cannot be written
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

}  // namespace

void writeOut(std::string_view bytes) { writeTo(STDOUT_FILENO, bytes); }

void writeError(std::string_view bytes) { writeTo(STDERR_FILENO, bytes); }

void Console::clearScreen() const {
    if (modes_.outputRedirected) return;
    writeOut(terminal::clearScreenSequence(STDOUT_FILENO));
}

void Console::printLine(std::string_view text) const {
    std::string line(text);
    line += "\r\n";
    writeOut(line);
}

std::string Console::promptLine(std::string_view prompt, std::source_location where) {
    if (!modes_.inputRedirected && !modes_.outputRedirected && !editorTried_) {
        editorTried_ = true;
        editor_ = terminal::openTerminalLineEditor(
            STDIN_FILENO, {.program = "kavren", .history = history_ ? history_->lines() : std::vector<std::string>{},
                           .interrupted = breakCame});
    }
    if (editor_) return editedLine(prompt, where);
    // From the moment the prompt shows, Ctrl-C is a break, and the terminal
    // echoes no "^C" for it.
    clearBreak();
    std::string line;
    ReadOutcome outcome;
    {
        PromptTerminal terminal;
        writeOut(prompt);
        outcome = readLineFromStdin(line);
    }
    if (outcome == ReadOutcome::interrupted) throw BreakAtPrompt();
    if (outcome == ReadOutcome::endOfInput) throw RunError(inputPastEndOfFile, where);
    // A terminal echoes the Enter; nothing echoes a redirected line, so the
    // prompt's line is ended here and the transcript reads as a typed one.
    if (modes_.inputRedirected) writeOut("\r\n");
    // A line typed on a DOS-style terminal may end in CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The editor writes the prompt and echoes the line, Enter included.
std::string Console::editedLine(std::string_view prompt, std::source_location where) {
    clearBreak();
    terminal::EditedLine edited;
    {
        PromptTerminal terminal;
        edited = editor_->readLine(std::string(prompt));
    }
    if (edited.end == terminal::EditedLine::End::interrupted) throw BreakAtPrompt();
    if (edited.end == terminal::EditedLine::End::endOfInput) throw RunError(inputPastEndOfFile, where);
    // A history that cannot be written costs only the recall in a later run:
    // deliberately no message in the middle of the dialogue.
    if (history_ && edited.text.find_first_not_of(" \t") != std::string::npos) (void)history_->add(edited.text);
    return edited.text;
}

void Console::waitForKey(std::chrono::milliseconds pause) const {
    termios saved{};
    bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    writeOut("\r\nHit any key to return to system");
    // Ctrl-C, typed or sent, ends neither the pause nor the wait: only a
    // signal that stops the run does, whenever it came.
    if (terminal::waitForInput(-1, pause, endingSignalCame) == terminal::Waited::timedOut) {
        if (haveTerminal) tcflush(STDIN_FILENO, TCIFLUSH);
        char key;
        (void)terminal::readByte(STDIN_FILENO, key, endingSignalCame);  // a key, the end of input or a stop: all end it
    }
    if (haveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    writeOut("\r\n");
}

}  // namespace services
