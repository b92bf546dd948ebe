#pragma once
// What a Session holds: the run's shared state as last read, its file, and
// the storage of its drives with their directory cache. Internal to the DOS
// layer.

#include <sys/types.h>

#include <memory>
#include <vector>

#include "dos/session.h"
#include "drives.h"
#include "path_resolver.h"
#include "private_image.h"
#include "shared_state.h"

namespace dos {

struct Session::State {
    detail::StateFile file;
    detail::SharedState shared;
    pid_t creator = 0;  // the process that made the file, when this one began the run
    std::unique_ptr<detail::Drives> drives;
    std::vector<std::unique_ptr<detail::PrivateImage>> privateImages;  // of a run that keeps image changes at its end

    State(detail::StateFile f, detail::SharedState s, pid_t c)
        : file(std::move(f)), shared(std::move(s)), creator(c), drives(std::make_unique<detail::Drives>(shared)) {}

    detail::PathResolver resolver() const { return detail::PathResolver(shared, *drives); }
};

}  // namespace dos
