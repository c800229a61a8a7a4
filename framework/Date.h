#pragma once

#include <cstdint>

// A calendar date and time of day. A plain value type.
struct TimeData {
    int32_t year;   // four digits, for example 2010
    int32_t month;  // 1-12
    int32_t day;    // 1-31
    int32_t hour;   // 0-23
    int32_t minute; // 0-59
    int32_t second; // 0-59

    // The current local date and time.
    TimeData();
    // A stored date: month, day and year in that order; the time of day is 0:00:00.
    TimeData(int month, int day, int year);
};

class TimeUtils {
public:
    // Whole days from the date to today (negative for a date after today). The time of day
    // plays no part.
    static int32_t GetElapsedDays(TimeData const& date);
    // Whole days from `date` to `today`.
    static int32_t GetElapsedDays(TimeData const& date, TimeData const& today);
    // The day number of a date: every fourth year is a leap year, so differences are exact
    // from 1 March 1900 to 28 February 2100.
    static int64_t GetDayNumber(TimeData const& date);
};

// The local date and time from the host shell. A default reading the system clock is built
// in; the shell replaces it.
void IPhoneApp_GetCurrentTimeData(int& year, int& month, int& day, int& hour, int& minute,
                                  int& second);
