#include "services/dos_session.h"

#include <cstdlib>

namespace services {

namespace {
dos::Session* gSession = nullptr;
}

void useSession(dos::Session& session) { gSession = &session; }

dos::Session& session() {
    if (gSession == nullptr) std::abort();  // a programming error: main sets it before the run
    return *gSession;
}

}  // namespace services
