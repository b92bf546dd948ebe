/*
 * Cuts a command line into pipeline stages, a stage into command word and tail, and a tail into
 * arguments. splitPipeline asks quotedPositions which bars are plain text. The argument splitters
 * share splitWords and differ in what ends a word and whether a slash starts one. Quotes protect
 * bars only; the word splitters treat them as ordinary characters.
 */
#include "dos/ascii_case.h"
#include "shell/command_line.h"

#include "dos/dos_path_text.h"

namespace shell {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isOnlySeparators(std::string_view text) {
    for (char c : text) {
        if (!isSeparator(c)) return false;
    }
    return true;
}

// Characters that end the name part of a command word (the kernel's file-name
// terminators).
bool endsFileName(char c) {
    return std::string_view(". \"/\\[]:|<>+=;,\t").find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) < 0x20;
}

// Splits `text` into words ended by any character for which `isBreak` holds;
// `switchStartsWord` makes '/' begin a new word.
template <class IsBreak>
std::vector<std::string> splitWords(std::string_view text, IsBreak isBreak, bool switchStartsWord) {
    std::vector<std::string> words;
    std::string current;
    for (char c : text) {
        if (isBreak(c)) {
            // Empty words are never stored, so runs of separators count as one and callers may
            // take front() of a word.
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
            continue;
        }
        // With the flag set, "FILE/P/W" gives "FILE", "/P" and "/W".
        if (c == '/' && switchStartsWord && !current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
        current += c;
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

}  // namespace

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::vector<bool> quotedPositions(std::string_view line) {
    std::vector<bool> quoted(line.size(), false);
    std::size_t i = 0;
    while (i < line.size()) {
        // A quote with no partner quotes nothing, so a bar after it still splits the line.
        std::size_t closing = line[i] == '"' ? line.find('"', i + 1) : std::string_view::npos;
        if (closing == std::string_view::npos) {
            ++i;
            continue;
        }
        for (std::size_t j = i; j <= closing; ++j) quoted[j] = true;
        i = closing + 1;
    }
    return quoted;
}

Pipeline splitPipeline(std::string_view line) {
    Pipeline pipeline;
    std::vector<bool> quoted = quotedPositions(line);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        // The step past the end stores the last stage, so there is always at least one, even for
        // an empty line.
        if (i < line.size() && (line[i] != '|' || quoted[i])) continue;
        pipeline.stages.emplace_back(line.substr(start, i - start));
        start = i + 1;
    }
    // "DIR |" gives the stages "DIR " and "", and the empty one is a syntax error. A blank line
    // without a bar is not.
    if (pipeline.stages.size() > 1) {
        for (const std::string& stage : pipeline.stages) {
            if (isOnlySeparators(stage)) pipeline.syntaxError = true;
        }
    }
    return pipeline;
}

CommandWords splitCommandWord(std::string_view command) {
    std::size_t begin = 0;
    while (begin < command.size() && isSeparator(command[begin])) ++begin;
    // A slash ends the word unless it is the first character: "DIR/W" gives "DIR" and the tail
    // "/W". The tail keeps its leading separators.
    std::size_t end = begin;
    while (end < command.size() && !isSeparator(command[end]) && !(command[end] == '/' && end > begin)) ++end;
    return {std::string(command.substr(begin, end - begin)), std::string(command.substr(end))};
}

std::string internalCommandName(std::string_view word) {
    std::size_t end = 0;
    while (end < word.size() && !endsFileName(word[end])) ++end;
    return dos::toUpperAscii(word.substr(0, end));
}

std::vector<std::string> splitArguments(std::string_view tail) {
    return splitWords(tail, isSeparator, true);
}

CommandArguments classifyArguments(std::string_view tail) {
    CommandArguments arguments;
    for (const std::string& word : splitArguments(tail)) {
        (word.front() == '/' ? arguments.switches : arguments.paths).push_back(dos::toUpperAscii(word));
    }
    return arguments;
}

// Commas, semicolons, equals signs and slashes stay inside a word here, and case is kept: "a=b,c
// /x" gives "a=b,c" and "/x".
std::vector<std::string> splitProgramArguments(std::string_view tail) {
    return splitWords(tail, isBlank, false);
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

}  // namespace shell
