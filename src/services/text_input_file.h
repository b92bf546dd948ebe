#pragma once
// Sequential reading of a text file, the one input channel of a run. A Ctrl-Z
// (code 26) marks the end of the text: it and everything after it are never
// read. Memory stays small whatever the file size.

#include <source_location>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "dos/session.h"

namespace services {

// One open file and its read buffer.
class TextReader {
public:
    explicit TextReader(dos::File file) : file_(std::move(file)), buffer_(4096) {}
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

    dos::File file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool physicalEnd_ = false;
    std::source_location caller_;  // where a read error is reported from
};

// Opens a file for input by a DOS name completed against the session
// (file_name.h); RunError 76 for a missing directory, 70 for a sharing
// violation, 75 for other denied access, 53 for anything else.
std::unique_ptr<TextReader> openTextFile(dos::Session& session, std::string_view name, std::source_location where);

}  // namespace services
