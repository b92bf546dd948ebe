#pragma once
// What a Session holds: the run's shared state as last read, and its file.
// Internal to the DOS layer.

#include <sys/types.h>

#include "dos/session.h"
#include "shared_state.h"

namespace dos {

struct Session::State {
    detail::StateFile file;
    detail::SharedState shared;
    pid_t creator = 0;  // the process that made the file, when this one began the run
};

}  // namespace dos
