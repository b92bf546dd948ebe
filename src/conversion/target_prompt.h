#pragma once

#include "conversion/conversion.h"

namespace conversion {

// Asks for the directory to convert until the typed text has an accepted form.
void askTarget(ConversionState& state);

}  // namespace conversion
