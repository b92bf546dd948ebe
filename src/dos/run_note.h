#pragma once
// A note one program of a run leaves for another: a few bytes under a key,
// kept beside the run's DOS state record (a private file in $TMPDIR, never on
// a drive, so no DOS program sees it), written whole or not at all. A key is
// letters, digits and '-' only. The run's notes go with its state record:
// whoever writes one removes it when it is read or no longer wanted, and
// those of a run that was killed are removed with its record by the next run
// of the home (dos/home_lock.h removeRecordsOfKilledRuns).

#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_error.h"

namespace dos {

class Session;

class RunNote {
public:
    // The note `key` of the run `session` belongs to; nothing is read or
    // written yet.
    RunNote(const Session& session, std::string_view key);

    // invalidFunction for a key that is no key; the host's refusal else.
    [[nodiscard]] DosError write(std::string_view text) const;
    // Nothing when there is no such note (or no such key).
    std::optional<std::string> read() const;
    void remove() const;

    // Letters, digits and '-', at least one.
    static bool isKey(std::string_view key);

private:
    std::string path_;  // empty for a key that is no key
};

}  // namespace dos
