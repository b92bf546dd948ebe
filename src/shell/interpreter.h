#pragma once
// The command interpreter: runs command lines (pipes, redirections, internal
// commands, programs and batch files) one after another on one DOS session.

#include <optional>
#include <string_view>

#include "dos/session.h"
#include "shell/batch_file.h"
#include "shell/dos_text_output.h"
#include "shell/internal_commands.h"

namespace shell {

class Interpreter {
public:
    Interpreter(dos::Session& session, Console& console) : session_(session), console_(console) {}

    // Runs one command line; returns the exit status of its (last) command.
    int runLine(std::string_view line);
    // Runs the one line of "/C", after which the interpreter ends: a line
    // that is a single program (no batch file), with no redirection and no
    // pipe, lets the program take the interpreter's place
    // (Session::runProgramInPlace), since nothing is left to do after it.
    int runLastLine(std::string_view line);

    // Prompts with the current directory and ">" (after a blank line, while
    // ECHO is on) and runs the lines read from `inputFd` until EXIT or the end
    // of the input; on a terminal the lines can be edited and recalled
    // (terminal/terminal_line_editor.h). Returns the last command's status.
    int runInteractive(int inputFd);

    bool exitRequested() const { return state_.exitRequested; }

private:
    int runStage(std::string_view text, const dos::File* pipeInput, const dos::File* pipeOutput);
    int runPipeline(const std::vector<std::string>& stages);
    int runCommand(std::string_view text, bool inPlace);
    int runBatch(BatchInvocation batch);
    int runBatchLines(const BatchInvocation& batch);
    std::string prompt() const;

    dos::Session& session_;
    Console& console_;
    ShellState state_;
    bool inBatch_ = false;
    bool lastLine_ = false;  // the line being run is the interpreter's last
    std::optional<BatchInvocation> nextBatch_;  // a batch file started from a batch file replaces it
};

}  // namespace shell
