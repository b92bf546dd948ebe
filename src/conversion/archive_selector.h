#pragma once
// Walks the entry lines of the listing and has each entry whose extension
// columns read "ARC" converted, in listing order. With skipExisting, an ARC
// whose DWC beside it already holds exactly its members is passed over; with
// stopAtBreak, Ctrl-C ends the walk after the archive it broke off.

#include <string>
#include <string_view>

#include "conversion/conversion.h"

namespace conversion {

// Columns 10-12 of a listing line read exactly "ARC".
bool isArchiveEntry(std::string_view line);

// The name columns cut before the first blank at positions 2 to 8.
std::string baseNameOf(std::string_view nameField);

void selectArchives(services::RunServices& services, const RunSettings& settings, ConversionState& state);

}  // namespace conversion
