/*
 * Converts between epoch seconds and packed DOS stamps through the C library's local time, so
 * results depend on the process's time zone.
 */
#include "dos_timestamp.h"

#include <algorithm>
#include <ctime>

namespace dos::detail {

std::int64_t secondsOfDosTimestamp(fat::DosTimestamp stamp) {
    std::tm parts{};
    parts.tm_year = 80 + (stamp.date >> 9);
    // A zero month becomes January; tm_mon counts from 0.
    parts.tm_mon = std::clamp((stamp.date >> 5) & 0x0F, 1, 12) - 1;
    parts.tm_mday = std::clamp(stamp.date & 0x1F, 1, 31);
    parts.tm_hour = std::min(stamp.time >> 11, 23);
    parts.tm_min = std::min((stamp.time >> 5) & 0x3F, 59);
    parts.tm_sec = std::min((stamp.time & 0x1F) * 2, 58);
    // Lets mktime work out whether daylight saving time applies, as the stamp does not record it.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

fat::DosTimestamp dosTimestampOf(std::int64_t secondsSinceEpoch) {
    const std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts{};
    if (localtime_r(&moment, &parts) == nullptr || parts.tm_year < 80) return {(0 << 9) | (1 << 5) | 1, 0};
    if (parts.tm_year > 80 + 127) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
                                          static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    // An odd second is lost: 31 is stored as 15 and reads back as 30.
    return {static_cast<std::uint16_t>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday),
            static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2))};
}

}  // namespace dos::detail
