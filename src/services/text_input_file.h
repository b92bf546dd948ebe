#pragma once
// Sequential reading of a text file on the one input channel. A Ctrl-Z
// (code 26) marks the end of the text: it and everything after it are never
// read. Memory stays small whatever the file size.

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// One open file and its read buffer.
class TextReader {
public:
    explicit TextReader(int fd) : fd_(fd), buffer_(4096) {}
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool atEnd(std::source_location where);
    // The rules of an item: blanks before it skipped, a quoted item up to its
    // closing quote, otherwise up to a comma or a carriage return with trailing
    // blanks removed; NULs and line feeds left out.
    std::string readItem(std::source_location where);
    // The rules of a line: up to a carriage return (which, with one line feed
    // after it, is consumed); a stray line feed and a carriage return right
    // after it stay in the text; NULs left out.
    std::string readLine(std::source_location where);

private:
    int peek();   // the next byte, or -1 at the end of the text; a read error raises RunError 57
    int next();   // takes the next byte, or -1 at the end of the text
    void consumeIf(char expected);
    void skipBlanks();

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool physicalEnd_ = false;
    std::source_location caller_;  // where a read error is reported from
};

// The channel: open, then any number of atEnd/readItem/readLine, then closeAll.
void openInput(std::string_view name, std::source_location where = std::source_location::current());
std::string readItem(std::source_location where = std::source_location::current());
std::string readLine(std::source_location where = std::source_location::current());
bool atEnd(std::source_location where = std::source_location::current());
void closeAll();

}  // namespace services
