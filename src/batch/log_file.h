#pragma once
// The transcript file of a batch (kavren --log FILE): a host path, opened by
// the DOS layer (dos/host_file.h), made when missing and always appended to.
// It gets every line with LF line ends. A write that fails is remembered,
// the first one only, and nothing more is written.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dos/file.h"

namespace batch {

class LogFile {
public:
    // The host's own words for its refusal when it cannot be opened.
    [[nodiscard]] static std::variant<LogFile, std::string> appendingTo(std::string_view hostPath);
    LogFile() = default;

    // Text with CR LF or LF line ends, written with LF.
    void write(std::string_view text);

    // The first failed write, in the host's words ("No space left on device"); nothing while it is fine.
    const std::optional<std::string>& error() const { return error_; }

private:
    explicit LogFile(dos::File file) : file_(std::move(file)) {}
    dos::File file_;
    std::optional<std::string> error_;
};

// LF line ends: a CR before an LF goes (the batch's own output, the
// transcripts of its jobs with -v too).
std::string withLineFeeds(std::string_view text);

}  // namespace batch
