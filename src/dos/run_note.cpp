#include "dos/run_note.h"

#include <unistd.h>

#include "detail/session_access.h"
#include "detail/shared_state.h"
#include "dos/ascii_case.h"

namespace dos {

bool RunNote::isKey(std::string_view key) {
    for (char c : key)
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '-') return false;
    return !key.empty();
}

// "kavren-dos-PID-XXXXXX.note-KEY": a name the state record's own temporary
// files (six letters or digits after the dot) never take, and that the
// removal of a killed run's files takes for one of its record's.
RunNote::RunNote(const Session& session, std::string_view key) {
    if (isKey(key)) path_ = detail::SessionAccess::stateFile(session).native() + ".note-" + std::string(key);
}

DosError RunNote::write(std::string_view text) const {
    if (path_.empty()) return DosError::invalidFunction;
    return detail::replacePrivateFile(path_, text);
}

std::optional<std::string> RunNote::read() const {
    if (path_.empty()) return std::nullopt;
    return detail::readPrivateFile(path_);
}

void RunNote::remove() const {
    if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace dos
