#pragma once
// MS-DOS packed dates and times, as FAT directory entries and ARC headers
// carry them: date = (year-1980)<<9 | month<<5 | day, time = hour<<11 |
// minute<<5 | second/2. They hold local time. The one conversion between
// them and moments (seconds since the epoch) for every part of kavren: the
// DOS layer's image drives and listings, the codecs and the archivers.
// Neither direction keeps state between calls, and neither looks at the
// time zone file more than the C library does once per process.

#include <cstdint>
#include <ctime>

namespace dos_time {

struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;

    int year() const { return 1980 + (date >> 9); }
    int month() const { return (date >> 5) & 0x0F; }
    int day() const { return date & 0x1F; }
    int hour() const { return time >> 11; }
    int minute() const { return (time >> 5) & 0x3F; }
    int second() const { return (time & 0x1F) * 2; }

    bool operator==(const DosDateTime&) const = default;
};

// Local time of the packed fields as seconds since the epoch; fields out of
// range are clamped to the nearest valid value (a day past the end of its
// month runs on into the next). A time the clocks showed twice (put back) is
// the first of the two; a time they skipped (put forward) is read with the
// offset before the change.
std::time_t toUnixTime(DosDateTime stamp);

// The packed local time of `moment` (seconds rounded down to even); moments
// before 1980 give 1980-01-01 00:00:00, after 2107 the last representable
// one, 2107-12-31 23:59:58.
DosDateTime toDosDateTime(std::time_t moment);

}  // namespace dos_time
