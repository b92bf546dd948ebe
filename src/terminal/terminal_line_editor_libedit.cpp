// The terminal line editor over libedit (BSD-licensed), in emacs mode, with the
// user's ~/.editrc applied as in every libedit program.

#include <fcntl.h>
#include <histedit.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "terminal/input_wait.h"
#include "terminal/terminal_line_editor.h"

namespace terminal {

namespace {

constexpr int historySize = 100;

class LibeditLineEditor : public TerminalLineEditor {
public:
    // Check ready(): without it the prompt is read plainly.
    LibeditLineEditor(int inputFd, LineEditorSettings settings) : settings_(std::move(settings)) {
        // A descriptor of its own, closed in the programs started meanwhile.
        fd_ = ::fcntl(inputFd, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) return;
        input_ = ::fdopen(fd_, "r");
        if (input_ == nullptr) {
            ::close(fd_);
            return;
        }
        history_ = ::history_init();
        if (history_ != nullptr) editLine_ = ::el_init(settings_.program.c_str(), input_, stdout, stderr);
        if (editLine_ == nullptr) return;
        HistEvent event;
        ::history(history_, &event, H_SETSIZE, historySize);
        ::history(history_, &event, H_SETUNIQUE, 1);
        for (const std::string& line : settings_.history) ::history(history_, &event, H_ENTER, line.c_str());
        ::el_set(editLine_, EL_CLIENTDATA, this);
        ::el_set(editLine_, EL_PROMPT, &LibeditLineEditor::promptOf);
        ::el_set(editLine_, EL_EDITOR, "emacs");
        ::el_set(editLine_, EL_HIST, ::history, history_);
        if (settings_.interrupted) {
            // The program's own SIGINT handler notes the break; the read
            // below sees it and ends the line.
            ::el_set(editLine_, EL_GETCFN, &LibeditLineEditor::readKey);
        } else {
            // A signal while editing puts the terminal back before it takes effect.
            ::el_set(editLine_, EL_SIGNAL, 1);
        }
        ::el_source(editLine_, nullptr);
    }
    ~LibeditLineEditor() override {
        if (editLine_ != nullptr) ::el_end(editLine_);
        if (history_ != nullptr) ::history_end(history_);
        if (input_ != nullptr) std::fclose(input_);
    }
    LibeditLineEditor(const LibeditLineEditor&) = delete;
    LibeditLineEditor& operator=(const LibeditLineEditor&) = delete;

    bool ready() const { return editLine_ != nullptr; }

    EditedLine readLine(const std::string& prompt) override {
        prompt_ = prompt;
        interrupted_ = false;
        // The terminal takes the editor's mode (no echo) before the prompt
        // shows, so that a key typed as soon as it shows is drawn by the
        // editor alone: libedit by itself draws the prompt first and sets the
        // mode only when it reads. A signal that ends the program meanwhile
        // waits until the editor draws the prompt, by when the editor (or the
        // program's own handler) is there to put the terminal back.
        holdEndingSignals();
        ::el_set(editLine_, EL_PREP_TERM, 1);
        int count = 0;
        const char* text = ::el_gets(editLine_, &count);
        letEndingSignalsIn();
        ::el_set(editLine_, EL_PREP_TERM, 0);  // as el_gets leaves it, whatever ended the line
        if (interrupted_) return {EditedLine::End::interrupted, typedSoFar()};
        if (text == nullptr || count <= 0) return {EditedLine::End::endOfInput, {}};
        std::string line(text, static_cast<std::size_t>(count));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) {
            HistEvent event;
            ::history(history_, &event, H_ENTER, line.c_str());
        }
        return {EditedLine::End::enter, line};
    }

private:
    static LibeditLineEditor& of(EditLine* editLine) {
        void* self = nullptr;
        ::el_get(editLine, EL_CLIENTDATA, &self);
        return *static_cast<LibeditLineEditor*>(self);
    }

    // Drawing the prompt is the first thing el_gets does once its own
    // signal handling is in place.
    static char* promptOf(EditLine* editLine) {
        LibeditLineEditor& self = of(editLine);
        self.letEndingSignalsIn();
        return self.prompt_.data();
    }

    void holdEndingSignals() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&ending, signal);
        held_ = pthread_sigmask(SIG_BLOCK, &ending, &beforeHold_) == 0;
    }
    void letEndingSignalsIn() {
        if (held_) pthread_sigmask(SIG_SETMASK, &beforeHold_, nullptr);
        held_ = false;
    }

    // One key, a byte at a time (1), or the end of input (0); -1 ends the
    // line, when a signal came and the program calls it a break.
    static int readKey(EditLine* editLine, wchar_t* key) {
        LibeditLineEditor& self = of(editLine);
        char byte = 0;
        switch (readByte(self.fd_, byte, self.settings_.interrupted)) {
            case ReadByte::byte:
                *key = static_cast<wchar_t>(static_cast<unsigned char>(byte));
                return 1;
            case ReadByte::endOfInput:
                return 0;
            case ReadByte::broken:
                self.interrupted_ = true;
                return -1;
        }
        return 0;
    }

    // The line as typed, with the cursor moved past its end (by writing the
    // rest of it again), so that what follows comes after the typed text.
    std::string typedSoFar() const {
        const LineInfo* info = ::el_line(editLine_);
        const std::string text(info->buffer, info->lastchar);
        const std::string rest(info->cursor, info->lastchar);
        if (!rest.empty()) {
            std::fwrite(rest.data(), 1, rest.size(), stdout);
            std::fflush(stdout);
        }
        return text;
    }

    LineEditorSettings settings_;
    int fd_ = -1;
    FILE* input_ = nullptr;
    History* history_ = nullptr;
    EditLine* editLine_ = nullptr;
    std::string prompt_;
    bool interrupted_ = false;
    bool held_ = false;
    sigset_t beforeHold_{};
};

}  // namespace

std::unique_ptr<TerminalLineEditor> openTerminalLineEditor(int inputFd, LineEditorSettings settings) {
    if (!::isatty(inputFd) || !::isatty(STDOUT_FILENO)) return nullptr;
    auto editor = std::make_unique<LibeditLineEditor>(inputFd, std::move(settings));
    if (!editor->ready()) return nullptr;
    return editor;
}

}  // namespace terminal
