#include "shell/interpreter.h"

#include "shell/command_line.h"
#include "shell/command_search.h"
#include "dos/dos_path_text.h"
#include "dos/host_file.h"
#include "shell/external_program.h"
#include "shell/line_input.h"
#include "shell/messages.h"
#include "shell/redirection.h"
#include "shell/stream_redirection.h"
#include "terminal/terminal_line_editor.h"

namespace shell {

namespace {

constexpr char endOfText = '\x1a';

bool isEmptyCommand(std::string_view text) { return splitArguments(text).empty(); }

}  // namespace

int Interpreter::runLine(std::string_view line) {
    Pipeline pipeline = splitPipeline(line);
    if (pipeline.syntaxError) {
        console_.err.line(message::syntaxError);
        return commandFailed;
    }
    if (pipeline.stages.size() == 1) return runStage(pipeline.stages.front(), nullptr, nullptr);
    return runPipeline(pipeline.stages);
}

int Interpreter::runLastLine(std::string_view line) {
    lastLine_ = true;
    return runLine(line);
}

// Each stage's output goes to an unnamed file that the next stage reads, one
// stage after the other, as DOS runs a pipe.
int Interpreter::runPipeline(const std::vector<std::string>& stages) {
    int status = commandSucceeded;
    std::optional<dos::File> previous;
    for (std::size_t i = 0; i < stages.size() && !state_.exitRequested; ++i) {
        bool last = i + 1 == stages.size();
        std::optional<dos::File> next;
        if (!last) {
            dos::Result<dos::File> made = dos::createTemporaryFile();
            if (!made) {
                console_.err.line(message::pipeFileError);
                return commandFailed;
            }
            next = std::move(made.value);
        }
        status = runStage(stages[i], previous ? &*previous : nullptr, next ? &*next : nullptr);
        previous = std::move(next);
        if (previous && previous->seek(0) != dos::DosError::none) {
            console_.err.line(message::pipeFileError);
            return commandFailed;
        }
    }
    return status;
}

// A redirection written in the stage itself wins over the pipe. Output that
// went to a file and could not be written there (a full disk, a file-size
// limit, an I/O error) fails the command: a listing cut short is no listing.
int Interpreter::runStage(std::string_view text, const dos::File* pipeInput, const dos::File* pipeOutput) {
    RedirectedCommand command = extractRedirections(text);
    if (command.syntaxError) {
        console_.err.line(message::syntaxError);
        return commandFailed;
    }
    dos::StandardStreamRedirection streams;
    if ((pipeInput != nullptr && streams.redirect(dos::StandardStream::input, *pipeInput) != dos::DosError::none) ||
        (pipeOutput != nullptr && streams.redirect(dos::StandardStream::output, *pipeOutput) != dos::DosError::none)) {
        console_.err.line(message::pipeFileError);
        return commandFailed;
    }
    if (!applyRedirections(session_, command.redirections, console_, streams)) return commandFailed;
    bool outputRedirected = pipeOutput != nullptr || command.redirections.output.has_value();
    // A redirection or a pipe is undone after the command; nothing is after a program of the last line.
    const bool redirected = outputRedirected || pipeInput != nullptr || command.redirections.input.has_value();
    std::size_t failedBefore = console_.out.failedWrites();
    int status = runCommand(command.command, lastLine_ && !redirected && !inBatch_);
    if (!outputRedirected || console_.out.failedWrites() == failedBefore) return status;
    console_.err.line(writeFailureMessage(console_.out.lastWriteError()));
    return commandFailed;
}

// A bare drive changes drive; an internal command comes first; then the
// program search. `inPlace`: a program found may take the interpreter's place.
int Interpreter::runCommand(std::string_view text, bool inPlace) {
    CommandWords words = splitCommandWord(text);
    if (words.word.empty()) return commandSucceeded;
    CommandContext context{session_, console_, state_, 0};
    if (dos::isBareDrive(words.word)) {
        if (!isEmptyCommand(words.tail)) {
            console_.err.line(message::badCommand);
            return commandFailed;
        }
        return changeDrive(context, dos::explicitDrive(words.word));
    }

    std::string name = internalCommandName(words.word);
    if (const InternalCommandEntry* command = findInternalCommand(name)) {
        std::string tail = words.word.substr(name.size()) + words.tail;
        if (command->checksDrives && !checkDriveArguments(context, tail)) return commandFailed;
        return command->run(context, tail);
    }

    std::optional<FoundProgram> program = findProgram(session_, words.word, console_);
    if (!program) {
        console_.err.line(message::badCommand);
        return commandFailed;
    }
    std::vector<std::string> arguments = splitProgramArguments(words.tail);
    if (program->kind != ProgramKind::batch) return runExternalProgram(session_, *program, arguments, console_, inPlace);

    BatchInvocation batch{program->dosPath, {words.word}};
    batch.parameters.insert(batch.parameters.end(), arguments.begin(), arguments.end());
    if (!inBatch_) return runBatch(std::move(batch));
    nextBatch_ = std::move(batch);
    return commandSucceeded;
}

// A batch file started from a batch file takes its place (there is no CALL),
// so a chain of them runs one after the other, not nested.
int Interpreter::runBatch(BatchInvocation batch) {
    bool echoBefore = state_.echoOn;
    inBatch_ = true;
    int status = commandSucceeded;
    std::optional<BatchInvocation> current = std::move(batch);
    while (current && !state_.exitRequested) {
        nextBatch_.reset();
        status = runBatchLines(*current);
        current = std::move(nextBatch_);
        nextBatch_.reset();
    }
    inBatch_ = false;
    state_.echoOn = echoBefore;
    return status;
}

// Lines are echoed after the prompt while ECHO is on, unless they start with
// '@'; labels (":NAME") are skipped; a Ctrl-Z ends the file.
int Interpreter::runBatchLines(const BatchInvocation& batch) {
    dos::Result<dos::File> file = session_.open(batch.dosPath, dos::OpenMode::read);
    if (!file) {
        console_.err.line(message::batchFileMissing);
        return commandFailed;
    }
    int status = commandSucceeded;
    bool endOfFile = false;
    while (!endOfFile && !state_.exitRequested && !nextBatch_) {
        std::optional<std::string> line = readLine(file.value);
        if (!line) break;
        std::size_t end = line->find(endOfText);
        endOfFile = end != std::string::npos;
        std::string text = expandBatchLine(std::string_view(*line).substr(0, end), batch.parameters);
        std::string_view command = text;
        while (!command.empty() && isSeparator(command.front())) command.remove_prefix(1);
        bool silent = !command.empty() && command.front() == '@';
        if (silent) command.remove_prefix(1);
        if (isEmptyCommand(command) || command.front() == ':') continue;
        if (state_.echoOn && !silent) {
            console_.out.line();
            console_.out.line(prompt() + std::string(command));
        }
        status = runLine(command);
    }
    return status;
}

namespace {

std::optional<std::string> editedLine(terminal::TerminalLineEditor& editor, const std::string& prompt) {
    terminal::EditedLine edited = editor.readLine(prompt);
    if (edited.end != terminal::EditedLine::End::enter) return std::nullopt;
    return std::move(edited.text);
}

}  // namespace

// On a terminal the line editor shows the prompt and reads the line.
int Interpreter::runInteractive(int inputFd) {
    const std::unique_ptr<terminal::TerminalLineEditor> editor =
        terminal::openTerminalLineEditor(inputFd, {.program = "kavren-command", .history = {}, .interrupted = {}});
    int status = commandSucceeded;
    while (!state_.exitRequested) {
        const std::string shownPrompt = state_.echoOn ? prompt() : std::string();
        if (state_.echoOn) {
            console_.out.line();
            if (!editor) console_.out.write(shownPrompt);
        }
        std::optional<std::string> line = editor ? editedLine(*editor, shownPrompt) : readLine(inputFd);
        if (!line) {
            if (state_.echoOn) console_.out.line();
            break;
        }
        status = runLine(*line);
    }
    return status;
}

std::string Interpreter::prompt() const { return session_.currentDirectory(session_.currentDrive()) + ">"; }

}  // namespace shell
