#include "dos_time/dos_time.h"

#include <algorithm>

namespace dos_time {

namespace {

constexpr std::int64_t kDay = 86400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar; a day
// past the end of its month runs on into the next, as mktime() has it.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The moment at which the fields would fall if they were UTC.
std::int64_t asIfUtc(const std::tm& parts) {
    return daysFromCivil(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday) * kDay + parts.tm_hour * 3600 +
           parts.tm_min * 60 + parts.tm_sec;
}

// How far local time is ahead of UTC at `moment`. localtime_r() reads the
// time zone once per process, where mktime() has glibc look at the zone
// file again on every call when TZ is unset: one stat per member.
std::int64_t offsetAt(std::int64_t moment) {
    const auto when = static_cast<std::time_t>(moment);
    std::tm local{};
    localtime_r(&when, &local);
    return asIfUtc(local) - moment;
}

}  // namespace

std::time_t toUnixTime(DosDateTime stamp) {
    std::tm parts{};
    parts.tm_year = 80 + (stamp.date >> 9);
    parts.tm_mon = std::clamp((stamp.date >> 5) & 0x0F, 1, 12) - 1;
    parts.tm_mday = std::clamp(stamp.date & 0x1F, 1, 31);
    parts.tm_hour = std::min(stamp.time >> 11, 23);
    parts.tm_min = std::min((stamp.time >> 5) & 0x3F, 59);
    parts.tm_sec = std::min((stamp.time & 0x1F) * 2, 59);
    const std::int64_t wanted = asIfUtc(parts);
    // The offsets in force a day before and a day after: no zone is further
    // than that from UTC, so the moment lies between, with at most one
    // change of offset in between (the zones' changes are months apart).
    const std::int64_t before = offsetAt(wanted - kDay);
    const std::int64_t after = offsetAt(wanted + kDay);
    const std::int64_t early = wanted - before;
    const std::int64_t late = wanted - after;
    const bool earlyHolds = offsetAt(early) == before;
    const bool lateHolds = before != after && offsetAt(late) == after;
    // A time the clocks showed twice (put back) is the first of the two; a
    // time they skipped (put forward) is read with the offset before the change.
    if (earlyHolds && lateHolds) return static_cast<std::time_t>(std::min(early, late));
    if (lateHolds) return static_cast<std::time_t>(late);
    return static_cast<std::time_t>(early);
}

DosDateTime toDosDateTime(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    if (parts.tm_year < 80) return {static_cast<std::uint16_t>((1 << 5) | 1), 0};
    if (parts.tm_year > 80 + 127) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    auto date = static_cast<std::uint16_t>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
    auto time = static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (std::min(parts.tm_sec, 59) / 2));
    return {date, time};
}

}  // namespace dos_time
