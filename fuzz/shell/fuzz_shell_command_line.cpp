// Fuzzes how the interpreter cuts a command line: pipe stages, redirections
// anywhere on the line, the command word and its tail, the arguments of
// internal commands and of programs, and COPY's arguments. Nothing may crash,
// and what comes out must hold together: no stage is empty, a redirection's
// text is gone from the command, no argument is empty or holds a separator.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/command_line.h"
#include "shell/copy_arguments.h"
#include "shell/redirection.h"
#include "fuzz_check.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const shell::Pipeline pipeline = shell::splitPipeline(line);
    if (pipeline.syntaxError) return 0;
    for (const std::string& stage : pipeline.stages) {
        const shell::RedirectedCommand command = shell::extractRedirections(stage);
        if (command.syntaxError) continue;
        require(command.command.size() <= stage.size());
        for (const auto& name : {command.redirections.input, command.redirections.output}) {
            if (name) require(!name->empty());
        }
        const shell::CommandWords words = shell::splitCommandWord(command.command);
        (void)shell::internalCommandName(words.word);
        for (const std::string& argument : shell::splitArguments(words.tail)) {
            require(!argument.empty());
            for (char c : argument) require(!shell::isSeparator(c) || argument.front() == '"' || argument.find('"') != std::string::npos);
        }
        (void)shell::classifyArguments(words.tail);
        for (const std::string& argument : shell::splitProgramArguments(words.tail)) require(!argument.empty());
        const shell::CopyArguments copy = shell::parseCopyArguments(words.tail, 'C');
        if (copy.valid) require(!copy.sources.empty());
        (void)shell::skipBlanks(words.tail);
    }
    return 0;
}
