/*
 * Checks that a TimeData built from month, day and year holds only a date, and that
 * TimeUtils::GetElapsedDays counts whole calendar days from its first argument to its second. The
 * count is negative when the second date is earlier, ignores the time of day, saturates at the
 * 32-bit limits for impossible years, and with one argument counts from the given date to today. A
 * default-constructed TimeData reads the current local date and time.
 */
#include "framework/Date.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Date, StoredDateHasNoTimeOfDay) {
    TimeData d(2, 29, 2012); // month, day, year
    EXPECT_EQ(d.year, 2012);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.hour, 0);
    EXPECT_EQ(d.minute, 0);
    EXPECT_EQ(d.second, 0);
}

// From 1 Mar 1900 to 1 Mar 2100 is 200 years of 365 days plus 49 leap days (1904 to 2096, with
// 2000 included), so 73049; ending a day earlier gives 73048.
TEST(Date, ElapsedDaysBetweenDates) {
    struct Case {
        TimeData from;
        TimeData to;
        int32_t days;
    } const cases[] = {
        {TimeData(1, 1, 2010), TimeData(3, 1, 2010), 59},
        {TimeData(2, 1, 2012), TimeData(3, 1, 2012), 29}, // leap year
        {TimeData(2, 1, 2011), TimeData(3, 1, 2011), 28},
        {TimeData(12, 31, 2009), TimeData(1, 1, 2010), 1}, // across the year
        {TimeData(1, 1, 2010), TimeData(1, 1, 2011), 365},
        {TimeData(1, 1, 2012), TimeData(1, 1, 2013), 366},
        {TimeData(3, 1, 1900), TimeData(2, 28, 2100), 73048}, // the exact range
        {TimeData(3, 1, 2010), TimeData(1, 1, 2010), -59},    // a later date is negative
        {TimeData(7, 4, 2010), TimeData(7, 4, 2010), 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(TimeUtils::GetElapsedDays(c.from, c.to), c.days)
            << c.from.month << "/" << c.from.day << "/" << c.from.year << " to " << c.to.month
            << "/" << c.to.day << "/" << c.to.year;
    }
}

TEST(Date, TimeOfDayPlaysNoPart) {
    TimeData late(5, 10, 2011);
    late.hour = 23;
    late.minute = 59;
    late.second = 59;
    TimeData early(5, 10, 2011);
    EXPECT_EQ(TimeUtils::GetElapsedDays(late, early), 0);
    EXPECT_EQ(TimeUtils::GetElapsedDays(early, late), 0);
}

TEST(Date, OutOfRangeStoredValuesDoNotOverflow) {
    // A damaged save file may hold any numbers; the result saturates instead of wrapping.
    TimeData far(1, 1, INT_MAX);
    TimeData past(1, 1, INT_MIN);
    // The years lie about 2^32 apart, so the true day count is far past 32 bits; the result is
    // pinned to INT32_MAX one way and INT32_MIN the other.
    EXPECT_EQ(TimeUtils::GetElapsedDays(past, far), INT32_MAX);
    EXPECT_EQ(TimeUtils::GetElapsedDays(far, past), INT32_MIN);
}

// The seconds bound is 60, not 59, so that a leap second still passes.
TEST(Date, CurrentDateIsAPlausibleLocalDate) {
    TimeData now;
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_GE(now.hour, 0);
    EXPECT_LE(now.hour, 23);
    EXPECT_GE(now.minute, 0);
    EXPECT_LE(now.minute, 59);
    EXPECT_GE(now.second, 0);
    EXPECT_LE(now.second, 60);
}

TEST(Date, ElapsedDaysCountsToToday) {
    // Read today around the call so that a change of date in between is recognised.
    TimeData before;
    TimeData today(before.month, before.day, before.year);
    TimeData lastYear(before.month, before.day, before.year - 1);
    TimeData nextYear(before.month, before.day, before.year + 1);
    int32_t same = TimeUtils::GetElapsedDays(today);
    int32_t past = TimeUtils::GetElapsedDays(lastYear);
    int32_t future = TimeUtils::GetElapsedDays(nextYear);
    TimeData after;
    // The drift is how many days the date moved while the calls ran; each bound below is widened
    // by it so that a midnight between the readings cannot fail the test.
    int32_t drift = TimeUtils::GetElapsedDays(before, after);
    ASSERT_LE(drift, 1);

    EXPECT_LE(same, drift);
    EXPECT_GE(same, 0);
    // A year back is 365 or 366 days, depending on whether a 29 February lies between.
    EXPECT_GE(past, 365);
    EXPECT_LE(past, 366 + drift);
    EXPECT_LE(future, -365 + drift);
    EXPECT_GE(future, -366);
}

} // namespace
