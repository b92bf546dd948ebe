/*
 * Reads a text file byte by byte through one buffer and cuts it into items or lines. peek refills
 * the buffer and recognises the end, next consumes what peek saw, and readItem and readLine are
 * built on these two. openTextFile completes the name, opens the file and hands it to a new
 * reader.
 */
#include "services/text_input_file.h"

#include <memory>

#include "services/dos_error_mapping.h"
#include "services/file_name.h"
#include "services/run_error.h"

namespace services {

namespace {

constexpr int kEndOfText = 26;  // Ctrl-Z

}  // namespace

int TextReader::peek() {
    if (begin_ == end_) {
        if (physicalEnd_) return -1;
        const dos::Result<std::size_t> count = file_.read(buffer_);
        if (!count) throw RunError(deviceIoError, caller_);
        if (count.value == 0) {
            physicalEnd_ = true;
            return -1;
        }
        begin_ = 0;
        end_ = count.value;
    }
    int c = buffer_[begin_];
    // Ctrl-Z is not consumed, so every later call meets it again and the end stays the end.
    return c == kEndOfText ? -1 : c;
}

int TextReader::next() {
    int c = peek();
    if (c >= 0) ++begin_;
    return c;
}

void TextReader::consumeIf(char expected) {
    if (peek() == static_cast<unsigned char>(expected)) next();
}

void TextReader::skipBlanks() {
    while (peek() == ' ') next();
}

bool TextReader::atEnd(std::source_location where) {
    // peek has no call site of its own, so it is kept here for a read error. readItem and readLine
    // set it through this call before they read.
    caller_ = where;
    return peek() < 0;
}

std::string TextReader::readItem(std::source_location where) {
    if (atEnd(where)) throw RunError(inputPastEndOfFile, where);
    skipBlanks();
    std::string item;
    if (peek() == '"') {
        next();
        for (int c = next(); c >= 0 && c != '"'; c = next()) item.push_back(static_cast<char>(c));
        // Only blanks and one delimiter are taken after the closing quote. Any other text there is
        // left for the next read.
        skipBlanks();
        if (peek() == ',') {
            next();
        } else if (peek() == '\r') {
            next();
            consumeIf('\n');
        }
        return item;
    }
    bool afterLineFeed = false;
    for (int c = next(); c >= 0; c = next()) {
        if (c == ',') break;
        // A carriage return right after a line feed does not end the item, and both are dropped:
        // "ab", LF, CR, "cd," gives "abcd".
        if (c == '\r' && !afterLineFeed) {
            consumeIf('\n');
            break;
        }
        afterLineFeed = c == '\n';
        if (c != 0 && c != '\n' && c != '\r') item.push_back(static_cast<char>(c));
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

std::string TextReader::readLine(std::source_location where) {
    if (atEnd(where)) throw RunError(inputPastEndOfFile, where);
    std::string line;
    bool afterLineFeed = false;
    for (int c = next(); c >= 0; c = next()) {
        if (c == '\r' && !afterLineFeed) {
            consumeIf('\n');
            break;
        }
        // Only the byte directly before counts, so in LF, CR, CR the second carriage return ends
        // the line.
        afterLineFeed = c == '\n';
        if (c != 0) line.push_back(static_cast<char>(c));
    }
    return line;
}

std::unique_ptr<TextReader> openTextFile(dos::Session& session, std::string_view name, std::source_location where) {
    std::string fullName = completeFileName(session, name, false, where);
    dos::Result<dos::File> opened = session.open(fullName, dos::OpenMode::read);
    if (!opened) throw RunError(openError(opened.error), where);
    return std::make_unique<TextReader>(std::move(opened.value));
}

}  // namespace services
