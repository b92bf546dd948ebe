#include "batch/log_file.h"

#include "dos/host_file.h"

namespace batch {

namespace {

// LF line ends: a CR before an LF goes.
std::string withLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

dos::Result<LogFile> LogFile::open(std::string_view hostPath) {
    dos::Result<dos::File> file = dos::openHostFileToAppend(hostPath);
    if (!file) return file.error;
    return LogFile(std::move(file.value));
}

void LogFile::write(std::string_view text) {
    if (error_) return;
    if (const dos::DosError error = file_.write(withLineFeeds(text)); error != dos::DosError::none)
        error_ = file_.diskFull() ? "Insufficient disk space" : dos::describe(error);
}

}  // namespace batch
