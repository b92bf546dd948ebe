// Include-arrow probe: see CMakeLists.txt beside it.
#include "services/console.h"
