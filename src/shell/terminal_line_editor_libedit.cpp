// The terminal line editor over libedit (BSD-licensed), in emacs mode, with the
// user's ~/.editrc applied as in every libedit program.

#include <fcntl.h>
#include <histedit.h>
#include <unistd.h>

#include <cstdio>

#include "shell/terminal_line_editor.h"

namespace shell {

namespace {

constexpr int historySize = 100;

class LibeditLineEditor : public TerminalLineEditor {
public:
    // Check ready(): without it the prompt is read plainly.
    explicit LibeditLineEditor(int inputFd) {
        // A descriptor of its own, closed in the programs the interpreter starts.
        const int fd = ::fcntl(inputFd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return;
        input_ = ::fdopen(fd, "r");
        if (input_ == nullptr) {
            ::close(fd);
            return;
        }
        history_ = ::history_init();
        if (history_ != nullptr) editLine_ = ::el_init("kavren-command", input_, stdout, stderr);
        if (editLine_ == nullptr) return;
        HistEvent event;
        ::history(history_, &event, H_SETSIZE, historySize);
        ::history(history_, &event, H_SETUNIQUE, 1);
        ::el_set(editLine_, EL_CLIENTDATA, this);
        ::el_set(editLine_, EL_PROMPT, &LibeditLineEditor::promptOf);
        ::el_set(editLine_, EL_EDITOR, "emacs");
        ::el_set(editLine_, EL_HIST, ::history, history_);
        // A signal while editing puts the terminal back before it takes effect.
        ::el_set(editLine_, EL_SIGNAL, 1);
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

    std::optional<std::string> readLine(const std::string& prompt) override {
        prompt_ = prompt;
        int count = 0;
        const char* text = ::el_gets(editLine_, &count);
        if (text == nullptr || count <= 0) return std::nullopt;
        std::string line(text, static_cast<std::size_t>(count));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) {
            HistEvent event;
            ::history(history_, &event, H_ENTER, line.c_str());
        }
        return line;
    }

private:
    static char* promptOf(EditLine* editLine) {
        void* self = nullptr;
        ::el_get(editLine, EL_CLIENTDATA, &self);
        return static_cast<LibeditLineEditor*>(self)->prompt_.data();
    }

    FILE* input_ = nullptr;
    History* history_ = nullptr;
    EditLine* editLine_ = nullptr;
    std::string prompt_;
};

}  // namespace

std::unique_ptr<TerminalLineEditor> openTerminalLineEditor(int inputFd) {
    if (!::isatty(inputFd) || !::isatty(STDOUT_FILENO)) return nullptr;
    auto editor = std::make_unique<LibeditLineEditor>(inputFd);
    if (!editor->ready()) return nullptr;
    return editor;
}

}  // namespace shell
