// Include-arrow probe: see CMakeLists.txt beside it.
#include "archive/common/crc16.h"
