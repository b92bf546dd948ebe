// Include-arrow probe: see CMakeLists.txt beside it.
#include "batch/batch_run.h"
