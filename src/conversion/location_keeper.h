#pragma once
// Working in the fixed directory C:\ABCD1234 while leaving the user where
// they started: the start location is learnt from the interpreter's CD, and
// every drive switch is made by the interpreter, whose change holds for kavren.

#include <string>
#include <string_view>

#include "conversion/conversion.h"

namespace conversion {

// False, after a notice, when the start directory holds a TEMP.$$$ of the
// user's, which the run would overwrite and delete; checked before the first
// command.
bool scratchFileIsFree(services::RunServices& services, ConversionState& state);
// The drive and directory current at start, as the interpreter's CD prints it.
std::string rememberLocation(services::RunServices& services);
// Announces and makes the work directory. False, after a notice naming its
// host folder, when it already holds files (of an earlier, broken-off run),
// which would be packed into a new archive: files DOS lists, or the hidden
// temporary files a program killed there left.
bool createWorkArea(services::RunServices& services, ConversionState& state);
void enterWorkArea(services::RunServices& services);
// Back to the start drive and directory; the work directory goes.
void restoreLocation(services::RunServices& services, std::string_view startLocation);

}  // namespace conversion
