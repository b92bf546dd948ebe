// Include-arrow probe: see CMakeLists.txt beside it.
#include "dos/detail/path_resolver.h"
