/*
 * Converts packed DOS date and time words to Unix time and back, both through local time, clamping
 * out-of-range fields.
 */
#include "archive/common/dos_time.h"

#include <algorithm>

namespace archive {

std::time_t toUnixTime(DosDateTime stamp) {
    std::tm parts{};
    parts.tm_year = 80 + (stamp.date >> 9);
    parts.tm_mon = std::clamp((stamp.date >> 5) & 0x0F, 1, 12) - 1;
    // Day 31 passes in any month; mktime then turns 31 April into 1 May.
    parts.tm_mday = std::clamp(stamp.date & 0x1F, 1, 31);
    parts.tm_hour = std::min(stamp.time >> 11, 23);
    parts.tm_min = std::min((stamp.time >> 5) & 0x3F, 59);
    parts.tm_sec = std::min((stamp.time & 0x1F) * 2, 59);
    // Leaves it to mktime whether daylight saving applies.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

DosDateTime toDosDateTime(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    if (parts.tm_year < 80) return {static_cast<std::uint16_t>((1 << 5) | 1), 0};
    // Seven year bits end at 1980 + 127 = 2107.
    if (parts.tm_year > 80 + 127) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    auto date = static_cast<std::uint16_t>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
    // Uncapped, a leap second of 60 would be stored as 30.
    auto time = static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (std::min(parts.tm_sec, 59) / 2));
    return {date, time};
}

}  // namespace archive
