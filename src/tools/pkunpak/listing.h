#pragma once
// PKUNPAK -v: one line per member (name, original size, method, savings,
// compressed size, date, time, CRC) and a total.

#include <ostream>
#include <string>

#include "archive/common/byte_stream.h"

namespace pkunpak {

// Returns the exit status: 0, or 1 when the archive is damaged.
int listArchive(archive::ByteSource& archive, const std::string& archiveName, std::ostream& out);

}  // namespace pkunpak
