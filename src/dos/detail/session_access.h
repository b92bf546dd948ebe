#pragma once
// The layer's own way into a Session for what it keeps from every other
// caller: host paths. Internal to the DOS layer.

#include <filesystem>

#include "dos/session.h"

namespace dos::detail {

struct SessionAccess {
    // The host directory a drive maps, or the image file of an image drive
    // (empty when it is not mapped): the drive table, which a batch job's
    // home copies.
    static std::filesystem::path driveRoot(const Session& session, char drive);
    // The run's state record, beside which its notes lie (dos/run_note.h):
    // made now when the run has none yet; empty when it cannot be made.
    static std::filesystem::path stateFile(const Session& session);
};

}  // namespace dos::detail
