/*
 * Rebuilds COPY's operands from words already split at separators. Words that touch at a '+' are
 * glued together again; the first result is then cut at each '+' into sources, and a second one is
 * the destination.
 */
#include "shell/copy_arguments.h"

#include "dos/dos_path_text.h"
#include "shell/command_line.h"

namespace shell {

namespace {

std::string withDrive(std::string path, char currentDrive) {
    if (!path.empty() && dos::isPathSeparator(path.front())) path.insert(0, std::string{currentDrive, ':'});
    return path;
}

}  // namespace

// Words joined by '+' ("A + B", "A+ B") form the source list; the next word is
// the destination.
CopyArguments parseCopyArguments(std::string_view tail, char currentDrive) {
    std::vector<std::string> words;
    for (std::string& word : classifyArguments(tail).paths) {
        bool joins = !words.empty() && (words.back().back() == '+' || word.front() == '+');
        if (joins) {
            words.back() += word;
        } else {
            words.push_back(std::move(word));
        }
    }
    CopyArguments arguments;
    // Returns with `valid` still false, which the caller must check before using the lists.
    if (words.empty() || words.size() > 2) return arguments;
    std::size_t start = 0;
    std::string& list = words.front();
    // For "A+B" the cuts fall at 1 and at the end, 3; `start` then becomes 4, past the size, and
    // the loop stops. Empty pieces, as in "A++B", are dropped.
    for (std::size_t plus = list.find('+'); start <= list.size(); plus = list.find('+', start)) {
        if (plus == std::string::npos) plus = list.size();
        if (plus > start) arguments.sources.push_back(withDrive(list.substr(start, plus - start), currentDrive));
        start = plus + 1;
    }
    if (words.size() == 2) arguments.destination = withDrive(words[1], currentDrive);
    arguments.valid = !arguments.sources.empty();
    return arguments;
}

}  // namespace shell
