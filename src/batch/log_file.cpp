/*
 * Appends text to a host file with LF line ends; once a write fails, error_ turns later ones into
 * no-ops.
 */
#include "batch/log_file.h"

#include "dos/host_file.h"

namespace batch {

std::string withLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Only a CR directly before an LF goes: "a\r\r\n" becomes "a\r\n", and a CR ending the text
    // stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::variant<LogFile, std::string> LogFile::appendingTo(std::string_view hostPath) {
    dos::HostFileOpening opening = dos::openHostFileToAppend(hostPath);
    if (!opening.file) return opening.problem;
    return LogFile(std::move(*opening.file));
}

void LogFile::write(std::string_view text) {
    if (error_) return;
    if (const dos::DosError error = file_.write(withLineFeeds(text)); error != dos::DosError::none)
        error_ = dos::hostWordsFor(error, file_.diskFull());
}

}  // namespace batch
