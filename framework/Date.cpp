/*
 * Supplies a default local clock reading, builds dates from it or from stored month, day and year,
 * and counts whole days between two dates by subtracting their day numbers. The weak default reads
 * the clock once and is used only when no other definition of the function is linked in.
 */
#include "framework/Date.h"

#include <algorithm>
#include <ctime>

__attribute__((weak)) void IPhoneApp_GetCurrentTimeData(int& year, int& month, int& day, int& hour,
                                                        int& minute, int& second) {
    // One reading of the clock for all six fields, so that they always belong together.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

TimeData::TimeData() {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    IPhoneApp_GetCurrentTimeData(y, mo, d, h, mi, s);
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    second = s;
}

TimeData::TimeData(int month_, int day_, int year_)
    : year(year_), month(month_), day(day_), hour(0), minute(0), second(0) {}

int64_t TimeUtils::GetDayNumber(TimeData const& date) {
    // Computed in 64 bits: dates read from stored files may hold any value.
    int64_t y = date.year;
    int64_t m = date.month;
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    // Counting months from March puts the leap day last. For example, 29 February 2000 becomes
    // year 1999, month 14: 29 + 729635 + 499 + 337 = 730500, while 1 March 2000 gives 1 + 730000 +
    // 500 + 0 = 730501.
    return date.day + 365 * y + y / 4 + (153 * m - 457) / 5;
}

int32_t TimeUtils::GetElapsedDays(TimeData const& date, TimeData const& today) {
    int64_t days = GetDayNumber(today) - GetDayNumber(date);
    // The 64-bit difference is clamped so that it fits the int32 result.
    return static_cast<int32_t>(std::clamp<int64_t>(days, INT32_MIN, INT32_MAX));
}

int32_t TimeUtils::GetElapsedDays(TimeData const& date) {
    return GetElapsedDays(date, TimeData());
}
