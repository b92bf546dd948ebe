#pragma once
// The DOS the services work in. DOS's current drive and directories are
// system-wide, so the services share one session, set once at start-up.

#include "dos/session.h"

namespace services {

void useSession(dos::Session& session);
dos::Session& session();  // the session given to useSession; aborts when there is none

}  // namespace services
