#pragma once
// Host times and the packed DOS date and time of a FAT directory entry, which
// hold local time in two-second steps. Internal to the DOS layer.

#include <cstdint>

#include "dos/fat/fat_entry.h"

namespace dos::detail {

// Seconds since the epoch of a packed local time; fields out of range are
// taken to the nearest valid value.
std::int64_t secondsOfDosTimestamp(fat::DosTimestamp stamp);

// The packed local time of a moment (rounded down to even seconds); before
// 1980 it is 1980-01-01 00:00:00, after 2107 the last one DOS can hold.
fat::DosTimestamp dosTimestampOf(std::int64_t secondsSinceEpoch);

}  // namespace dos::detail
