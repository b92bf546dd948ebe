#pragma once
// How COMMAND.COM cuts a command line: double quotes, the pipe stages, the
// command word and its tail, and the arguments internal commands and external
// programs see.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Blank, tab, comma, semicolon and equals separate words on a command line.
bool isSeparator(char c);

// For each position: true inside a matching pair of double quotes (the quotes
// themselves included). A quote with no partner later on the line starts no
// quoting.
std::vector<bool> quotedPositions(std::string_view line);

struct Pipeline {
    std::vector<std::string> stages;  // one command per stage; a line without '|' is one stage
    bool syntaxError = false;         // an empty stage: "A ||B", "A |"
};
// Splits at every '|' outside quotes.
Pipeline splitPipeline(std::string_view line);

struct CommandWords {
    std::string word;  // the first word as typed: "dir", "CD..", "C:\DOS\DWC", "A:"
    std::string tail;  // everything after it, leading separator included
};
// Leading separators are skipped; the word ends at a separator or the switch
// character '/'.
CommandWords splitCommandWord(std::string_view command);

// The part of a command word that names an internal command: cut at the first
// character that ends a file name, upper-cased ("cd.." -> "CD", "cd\" -> "CD").
std::string internalCommandName(std::string_view word);

// The arguments of an internal command: words between separators, and every
// switch ("/W") a word of its own, also when written against a path
// ("C:\WORK/W").
std::vector<std::string> splitArguments(std::string_view tail);

// The arguments of an internal command sorted into paths and switches, both
// upper-cased, each in the order typed.
struct CommandArguments {
    std::vector<std::string> paths;
    std::vector<std::string> switches;  // "/W"
};
CommandArguments classifyArguments(std::string_view tail);

// The arguments handed to an external program: the tail split at blanks and
// tabs only, so "-M=" stays whole.
std::vector<std::string> splitProgramArguments(std::string_view tail);

// The tail with its leading blanks and tabs removed.
std::string_view skipBlanks(std::string_view text);

}  // namespace shell
