#pragma once
// Converts one ARC archive of the target into a DWC archive of the same base
// name in the target: unpack, pack, test and copy back, each through the
// interpreter in the work directory; between the test and the copy the new
// archive is checked against its ARC. A step or a check that fails stops
// that archive before anything reaches the target.

#include "conversion/conversion.h"

namespace conversion {

void convertArchive(ConversionState& state);

}  // namespace conversion
