#pragma once
// Test support: fixed moments, given as UTC dates and times (modification
// times in tests that run with TZ=UTC, so that DIR's local times are these).

#include <ctime>

namespace testing_support {

inline std::time_t utc(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    return timegm(&broken);
}

}  // namespace testing_support
