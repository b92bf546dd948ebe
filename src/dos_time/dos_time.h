#pragma once
// MS-DOS packed dates and times, as ARC headers carry them: date =
// (year-1980)<<9 | month<<5 | day, time = hour<<11 | minute<<5 | second/2.
// They hold local time.

#include <cstdint>
#include <ctime>

namespace archive {

struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

// Local time of the packed fields as seconds since the epoch; fields out of
// range are clamped to the nearest valid value.
std::time_t toUnixTime(DosDateTime stamp);

// The packed local time of `moment` (seconds rounded down to even); moments
// before 1980 give 1980-01-01 00:00:00, after 2107 the last representable one.
DosDateTime toDosDateTime(std::time_t moment);

}  // namespace archive
