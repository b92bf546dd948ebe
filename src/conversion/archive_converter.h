#pragma once
// Converts one ARC archive of the target into a DWC archive of the same base
// name in the target: unpack, pack, test and copy back, each through the
// interpreter in the work directory. A step that fails stops that archive
// before anything reaches the target.

#include "conversion/conversion.h"

namespace conversion {

void convertArchive(ConversionState& state);

}  // namespace conversion
