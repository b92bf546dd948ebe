#pragma once
// Working in the fixed directory C:\ABCD1234 while leaving the user where
// they started: the start location is learnt from the interpreter's CD, and
// every drive switch is made by the interpreter, whose change holds for kavren.

#include <optional>
#include <string>
#include <string_view>

#include "conversion/conversion.h"

namespace conversion {

// False, after a notice naming it by its DOS path and host folder, when the
// start directory holds a TEMP.$$$ of the user's, which the run would
// overwrite and delete; checked before the first command. A TEMP.$$$ in the
// root of the DOS home's own drive C: (where a batch job starts) is a dead
// run's: it is removed, with a line that says so.
bool scratchFileIsFree(services::RunServices& services, ConversionState& state);
// The drive and directory current at start, as the interpreter's CD prints
// it; nothing, after a notice naming the drive and its host folder, when the
// scratch file could not be written there because that drive is full.
std::optional<std::string> rememberLocation(services::RunServices& services, ConversionState& state);
// Announces and makes the work directory. When it already holds files (of an
// earlier, broken-off run), which would be packed into a new archive (files
// DOS lists, or the hidden temporary files a program killed there left): in
// the DOS home's own drive C: they are a dead run's and are removed, with a
// line that says so; elsewhere (a drive C: that the user mapped to a folder
// of theirs) false, after a notice naming its host folder.
bool createWorkArea(services::RunServices& services, ConversionState& state);
void enterWorkArea(services::RunServices& services);
// Back to the start drive and directory; the work directory goes.
void restoreLocation(services::RunServices& services, std::string_view startLocation);

}  // namespace conversion
