#pragma once
// Output as DOS programs write it: every line ends in CR LF. The interpreter
// writes straight to file descriptors 1 and 2, so that a redirection (which
// points those descriptors elsewhere) applies to internal and external
// commands alike, and nothing is left in a buffer when a child starts.

#include <cstddef>
#include <string>
#include <string_view>

#include "dos/dos_error.h"

namespace shell {

class DosTextWriter {
public:
    explicit DosTextWriter(int fd) : fd_(fd) {}

    // Writes text, turning every line feed not already preceded by a carriage
    // return into CR LF (also across calls).
    void write(std::string_view text);
    // Writes text and ends the line.
    void line(std::string_view text = {});

    int fd() const { return fd_; }

    // How many writes have failed so far, and the errno of the last one.
    // Text that could not be written is lost, as under DOS; the caller
    // decides whether that fails the command.
    std::size_t failedWrites() const { return failedWrites_; }
    int lastWriteError() const { return lastWriteError_; }

private:
    void writeAll(std::string_view bytes);
    int fd_;
    bool afterCarriageReturn_ = false;
    std::size_t failedWrites_ = 0;
    int lastWriteError_ = 0;
};

// What DosTextWriter::write makes of one piece of text written on its own.
std::string toDosText(std::string_view text);

// The message for a file write that failed with `errorNumber`: "Insufficient
// disk space" for a full disk or a file-size limit, as MS-DOS says when a
// write falls short, else the DOS text of the error ("Write fault error").
std::string writeFailureMessage(int errorNumber);
// The same for a DOS layer write that failed with `error`; `diskFull` as
// dos::File::diskFull() tells.
std::string writeFailureMessage(dos::DosError error, bool diskFull);

// Standard output for listings and progress, standard error for messages.
struct Console {
    DosTextWriter out{1};
    DosTextWriter err{2};
};

}  // namespace shell
