#pragma once
// Walks the entry lines of the listing and has each entry whose extension
// columns read "ARC" converted, in listing order, each archive's outcome
// kept in the run's state. With skipExisting, an ARC whose DWC beside it
// already holds exactly its members is passed over, and one beside any
// other file of that name is left with it, in the way. An archive the run
// does not take (RunSettings::takes: another run sharing the directory took
// it) is passed over unseen. Ctrl-C (or a signal that stops the run) ends
// the walk after the archive it broke off; the archives after it are kept
// as not started. The selection looks at the
// name columns alone (dos/dos_name.h nameColumns): not at the size, not at
// whether an entry is a directory, not at the case. The batch selects by
// the same rule from the same entries.

#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"

namespace conversion {

// Columns 10-12 of a listing line read exactly "ARC".
bool isArchiveEntry(std::string_view line);

// The name columns cut before the first blank at positions 2 to 8.
std::string baseNameOf(std::string_view nameField);

// The base names of the archives among a listing's entry lines, in their
// order. A "." and ".." leading the entries are both passed over (a
// subdirectory's), a dot line anywhere later alone.
std::vector<std::string> archivesAmong(std::span<const std::string> entryLines);

void selectArchives(services::RunServices& services, const RunSettings& settings, ConversionState& state);

}  // namespace conversion
