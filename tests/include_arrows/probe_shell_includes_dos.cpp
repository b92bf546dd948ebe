// Include-arrow probe: see CMakeLists.txt beside it.
#include "dos/session.h"
