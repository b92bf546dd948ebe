#pragma once
// Working in the fixed directory C:\ABCD1234 while leaving the user where
// they started: the start location is learnt from the interpreter's CD, and
// every drive switch is made by the interpreter, whose change holds for kavren.

#include "conversion/conversion.h"

namespace conversion {

void rememberLocation(ConversionState& state);
// Announces and makes the work directory. False when it already holds files
// (of an earlier, broken-off run), which would be packed into a new archive.
bool createWorkArea();
void enterWorkArea();
void restoreLocation(ConversionState& state);

}  // namespace conversion
