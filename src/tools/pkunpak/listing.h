#pragma once
// PKUNPAK -v: one line per member (name, original size, method, savings,
// compressed size, date, time, CRC) and a total.

#include <string>

#include "archive/common/byte_stream.h"
#include "tools/common/output.h"

namespace tools::pkunpak {

// Returns the exit status: 0, or that of a damaged or truncated archive
// (failure.h); throws tools::ToolError::archiveMissing() when it is no ARC
// file.
int listArchive(archive::ByteSource& archive, const std::string& archiveName, Output& out);

}  // namespace tools::pkunpak
