/*
 * Gives text CR LF line ends and writes it to a file descriptor. The writer remembers between
 * calls whether the last character was a CR, so a CR LF pair split over two writes is not given a
 * second CR. Write failures are counted and stored, not returned.
 */
#include "shell/dos_text_output.h"

#include <cerrno>
#include <unistd.h>

#include "dos/dos_error.h"
#include "shell/messages.h"

namespace shell {

namespace {

// Appends `text` to `out` as DOS text; `afterCarriageReturn` carries the state
// from one piece to the next.
void appendDosText(std::string_view text, bool& afterCarriageReturn, std::string& out) {
    for (char c : text) {
        if (c == '\n' && !afterCarriageReturn) out += '\r';
        out += c;
        afterCarriageReturn = c == '\r';
    }
}

}  // namespace

std::string toDosText(std::string_view text) {
    std::string out;
    bool afterCarriageReturn = false;
    appendDosText(text, afterCarriageReturn, out);
    return out;
}

void DosTextWriter::write(std::string_view text) {
    std::string converted;
    converted.reserve(text.size() + 16);
    appendDosText(text, afterCarriageReturn_, converted);
    writeAll(converted);
}

void DosTextWriter::line(std::string_view text) {
    write(text);
    writeAll("\r\n");
    // The line end bypassed appendDosText, so the flag still describes the text before it. Left
    // true, it would let a following "\n" go out without its CR.
    afterCarriageReturn_ = false;
}

void DosTextWriter::writeAll(std::string_view bytes) {
    // write() may take only part of the bytes, so the loop sends what remains. An interrupted call
    // is repeated; another error drops the rest.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ++failedWrites_;
            lastWriteError_ = errno;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string writeFailureMessage(int errorNumber) {
    const bool noRoom = errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
    return writeFailureMessage(dos::fromErrno(errorNumber, dos::HostOperation::write), noRoom);
}

std::string writeFailureMessage(dos::DosError error, bool diskFull) {
    if (diskFull) return std::string(message::insufficientDiskSpace);
    return dos::describe(error);
}

}  // namespace shell
