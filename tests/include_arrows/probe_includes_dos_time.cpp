// Include-arrow probe: see CMakeLists.txt beside it.
#include "dos_time/dos_time.h"
