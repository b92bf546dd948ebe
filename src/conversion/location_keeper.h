#pragma once
// Working in the fixed directory C:\ABCD1234 while leaving the user where
// they started: the start location is learnt from the interpreter's CD, and
// every drive switch is made by the interpreter, whose change holds for kavren.

#include "conversion/conversion.h"

namespace conversion {

// False, after a notice, when the start directory holds a TEMP.$$$ of the
// user's, which the run would overwrite and delete; checked before the first
// command.
bool scratchFileIsFree();
void rememberLocation(ConversionState& state);
// Announces and makes the work directory. False, after a notice naming its
// host folder, when it already holds files (of an earlier, broken-off run),
// which would be packed into a new archive: files DOS lists, or the hidden
// temporary files a program killed there left.
bool createWorkArea();
void enterWorkArea();
void restoreLocation(ConversionState& state);

}  // namespace conversion
