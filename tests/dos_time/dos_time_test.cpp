// DOS local times to seconds and back, in zones with and without summer
// time: every time the clocks show converts to the moment they show it,
// the result agrees with the C library's mktime() wherever a time is shown
// once, a time shown twice is the first of the two, a skipped time is read
// with the offset before the change, and no state carries over between
// conversions (a sweep forwards and backwards across the changes agrees).
// Moments pack as the local clock shows them, at month and year ends, across
// the changes of summer time and at the limits of DOS dates (1980, 2107).

#include "dos_time/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/time_zone.h"
#include "support/utc_time.h"

namespace {

using dos_time::DosDateTime;

using testing_support::TimeZone;
using testing_support::utc;

DosDateTime stampOf(const std::tm& local) {
    return {static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
            static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2))};
}

// The local fields a stamp names, for mktime() and for comparisons.
std::tm fieldsOf(DosDateTime stamp) {
    std::tm parts{};
    parts.tm_year = 80 + (stamp.date >> 9);
    parts.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
    parts.tm_mday = stamp.date & 0x1F;
    parts.tm_hour = stamp.time >> 11;
    parts.tm_min = (stamp.time >> 5) & 0x3F;
    parts.tm_sec = (stamp.time & 0x1F) * 2;
    parts.tm_isdst = -1;
    return parts;
}

bool showsAs(std::time_t moment, DosDateTime stamp) {
    std::tm local{};
    localtime_r(&moment, &local);
    const DosDateTime shown = stampOf(local);
    return shown.date == stamp.date && shown.time == stamp.time;
}

std::string text(DosDateTime stamp) {
    const std::tm parts = fieldsOf(stamp);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

// Every half hour of 2021, and the first and last days DOS can date, as
// the clocks of the zone show them (skipped hours included: the fields are
// counted, not taken from moments).
std::vector<DosDateTime> stampsToTry() {
    std::vector<DosDateTime> stamps;
    const auto add = [&](int year, int month, int day, int hour, int minute) {
        stamps.push_back({static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day),
                          static_cast<std::uint16_t>((hour << 11) | (minute << 5))});
    };
    constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= kDaysIn[month - 1]; ++day)
            for (int hour = 0; hour < 24; ++hour)
                for (int minute : {0, 30}) add(2021, month, day, hour, minute);
    for (int hour = 0; hour < 24; ++hour) {
        add(1980, 1, 1, hour, 0);
        add(2107, 12, 31, hour, 0);
    }
    return stamps;
}

TEST(DosTime, LocalTimesConvertToTheMomentsTheClocksShowThem) {
    std::vector<std::string> zones = {
        "UTC0",
        "CET-1CEST,M3.5.0,M10.5.0/3",          // central Europe
        "AEST-10AEDT,M10.1.0,M4.1.0/3",        // south-east Australia: summer at the turn of the year
        "<+0545>-5:45",                        // Nepal: an offset of quarter hours, no summer time
        "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",    // Greenland: changes at negative hours
        "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",  // Chatham Islands
    };
    // Zones of the system's database, where it is installed.
    for (const char* name : {"America/New_York", "Europe/London", "Australia/Lord_Howe", "Asia/Tehran"}) {
        if (std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / name)) zones.push_back(name);
    }
    const std::vector<DosDateTime> stamps = stampsToTry();
    for (const std::string& zone : zones) {
        SCOPED_TRACE(zone);
        const TimeZone inZone(zone);
        std::vector<std::time_t> forwards;
        for (const DosDateTime& stamp : stamps) forwards.push_back(dos_time::toUnixTime(stamp));
        int skipped = 0, twice = 0;
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            const DosDateTime stamp = stamps[i];
            const std::time_t moment = forwards[i];
            SCOPED_TRACE(text(stamp));
            if (!showsAs(moment, stamp)) {
                // Skipped by the clocks: the moment the clocks moved it on to,
                // later by the size of the change, which no moment before shows.
                ++skipped;
                std::tm local{};
                localtime_r(&moment, &local);
                std::tm wanted = fieldsOf(stamp);
                const std::time_t later = timegm(&local) - timegm(&wanted);
                EXPECT_GT(later, 0);
                EXPECT_LE(later, 3600);
                continue;
            }
            const bool shownTwice = showsAs(moment + 1800, stamp) || showsAs(moment + 3600, stamp);
            if (shownTwice) {
                ++twice;
            } else {
                std::tm parts = fieldsOf(stamp);
                EXPECT_EQ(moment, std::mktime(&parts));
            }
            EXPECT_FALSE(showsAs(moment - 1800, stamp) || showsAs(moment - 3600, stamp)) << "not the first of the two";
        }
        // Backwards, every conversion on its own: the same moments.
        for (std::size_t i = stamps.size(); i-- > 0;) ASSERT_EQ(dos_time::toUnixTime(stamps[i]), forwards[i]) << text(stamps[i]);
        if (zone.find(',') != std::string::npos) {
            EXPECT_GT(skipped, 0) << "the sweep met no change to summer time";
            EXPECT_GT(twice, 0) << "the sweep met no change back";
        }
    }
}

TEST(DosTime, FieldsOutOfRangeAreClampedAsBefore) {
    const TimeZone inZone("UTC0");
    struct Case {
        DosDateTime stamp;
        const char* moment;
    };
    // month 0 -> 1, day 0 -> 1, hour 31 -> 23, minute 63 -> 59, second 62 -> 59; Feb 30 runs on into March.
    const Case cases[] = {
        {{static_cast<std::uint16_t>((7 << 9) | (0 << 5) | 0), static_cast<std::uint16_t>((31 << 11) | (63 << 5) | 31)},
         "1987-01-01 23:59:59"},
        {{static_cast<std::uint16_t>((7 << 9) | (2 << 5) | 30), 0}, "1987-03-02 00:00:00"},
    };
    for (const Case& c : cases) {
        const std::time_t moment = dos_time::toUnixTime(c.stamp);
        std::tm parts{};
        gmtime_r(&moment, &parts);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
        EXPECT_EQ(std::string(buffer), c.moment);
    }
}

// "YYYY-MM-DD hh:mm:ss" of a packed stamp.
std::string packed(DosDateTime stamp) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", stamp.year(), stamp.month(), stamp.day(), stamp.hour(),
                  stamp.minute(), stamp.second());
    return buffer;
}

TEST(DosTime, MomentsPackAsTheLocalClockShowsThemWithinTheDosRange) {
    struct Case {
        const char* zone;
        std::time_t moment;
        const char* stamp;
        bool back = true;  // the stamp converts back to the moment (to the even second)
    };
    const char* const central = "CET-1CEST,M3.5.0,M10.5.0/3";
    const Case cases[] = {
        // The limits: nothing before 1980-01-01 00:00:00, nothing after 2107-12-31 23:59:58.
        {"UTC0", utc(1970, 1, 1, 0, 0, 0), "1980-01-01 00:00:00", false},
        {"UTC0", utc(1979, 12, 31, 23, 59, 59), "1980-01-01 00:00:00", false},
        {"UTC0", utc(1980, 1, 1, 0, 0, 0), "1980-01-01 00:00:00"},
        {"UTC0", utc(1980, 1, 1, 0, 0, 1), "1980-01-01 00:00:00"},
        {"UTC0", utc(2107, 12, 31, 23, 59, 59), "2107-12-31 23:59:58"},
        {"UTC0", utc(2108, 1, 1, 0, 0, 0), "2107-12-31 23:59:58", false},
        {"UTC0", utc(2200, 6, 1, 12, 0, 0), "2107-12-31 23:59:58", false},
        // Month and year ends, a leap day among them; odd seconds round down.
        {"UTC0", utc(2021, 1, 31, 23, 59, 59), "2021-01-31 23:59:58"},
        {"UTC0", utc(2021, 2, 1, 0, 0, 0), "2021-02-01 00:00:00"},
        {"UTC0", utc(2020, 2, 29, 23, 59, 58), "2020-02-29 23:59:58"},
        {"UTC0", utc(2021, 2, 28, 23, 59, 59), "2021-02-28 23:59:58"},
        {"UTC0", utc(2021, 4, 30, 23, 59, 59), "2021-04-30 23:59:58"},
        {"UTC0", utc(2021, 12, 31, 23, 59, 59), "2021-12-31 23:59:58"},
        {"UTC0", utc(2022, 1, 1, 0, 0, 0), "2022-01-01 00:00:00"},
        // Local time: a moment of another day in UTC.
        {central, utc(2021, 12, 31, 23, 0, 0), "2022-01-01 00:00:00"},
        {central, utc(1979, 12, 31, 23, 0, 0), "1980-01-01 00:00:00", false},
        // Summer time begins: 02:00 CET is 03:00 CEST, so no moment shows 02:xx.
        {central, utc(2021, 3, 28, 0, 59, 59), "2021-03-28 01:59:58"},
        {central, utc(2021, 3, 28, 1, 0, 0), "2021-03-28 03:00:00"},
        // And ends: 03:00 CEST is 02:00 CET, so 02:30 is shown twice.
        {central, utc(2021, 10, 31, 0, 30, 0), "2021-10-31 02:30:00"},
        {central, utc(2021, 10, 31, 1, 30, 0), "2021-10-31 02:30:00", false},
        {central, utc(2021, 10, 31, 2, 0, 0), "2021-10-31 03:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.stamp);
        const TimeZone inZone(c.zone);
        const DosDateTime stamp = dos_time::toDosDateTime(c.moment);
        EXPECT_EQ(packed(stamp), c.stamp);
        if (c.back) {
            EXPECT_EQ(dos_time::toUnixTime(stamp), c.moment - c.moment % 2);
        }
    }
}

}  // namespace
