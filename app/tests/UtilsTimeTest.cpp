/*
 * Checks the two time conversions against fixed values and against the C library's gmtime_r and
 * timegm. gettime turns milliseconds since 1970 into UTC fields; _gettimems goes the other way,
 * rewrites out-of-range fields in its argument to proper ones and leaves the milliseconds out of
 * its result. The two are not symmetric before 1970: gettime holds negative times at the epoch,
 * while _gettimems returns negative values for such dates.
 */
#include "app/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <random>

namespace {

// Follows the member order of _timeData, smallest unit first. Days count from 1, months from 0,
// and the year is the full number, unlike tm_year.
_timeData fields(int ms, int sec, int min, int hour, int day, int month, int year)
{
    return _timeData{ms, sec, min, hour, day, month, year};
}

// Failures in here are reported with this helper's own lines, so callers that loop over cases set
// SCOPED_TRACE first to name the case.
void expectFields(const _timeData& t, int ms, int sec, int min, int hour, int day, int month, int year)
{
    EXPECT_EQ(t.ms, ms);
    EXPECT_EQ(t.sec, sec);
    EXPECT_EQ(t.min, min);
    EXPECT_EQ(t.hour, hour);
    EXPECT_EQ(t.day, day);
    EXPECT_EQ(t.month, month);
    EXPECT_EQ(t.year, year);
}

} // namespace

TEST(UtilsTime, BreaksMillisecondsDown)
{
    struct Case
    {
        int64_t ms;
        _timeData expected;
    };
    // 3723004 ms is 1 h 2 min 3 s 4 ms, so a mix-up of time fields in the 2024 row would show.
    const Case cases[] = {
        {0, fields(0, 0, 0, 0, 1, 0, 1970)},
        {951782400000, fields(0, 0, 0, 0, 29, 1, 2000)},       // 2000-02-29, a leap day of a 400-year
        {946684799999, fields(999, 59, 59, 23, 31, 11, 1999)}, // last millisecond of 1999
        {4107542400000, fields(0, 0, 0, 0, 1, 2, 2100)},       // 2100 is not a leap year: Feb 28 then Mar 1
        {1709164800000 + 3723004, fields(4, 3, 2, 1, 29, 1, 2024)},
        {-1, fields(0, 0, 0, 0, 1, 0, 1970)}, // negative times are held at the epoch
        {INT64_MIN, fields(0, 0, 0, 0, 1, 0, 1970)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        _timeData t{};
        utils::gettime(&t, c.ms);
        expectFields(t, c.expected.ms, c.expected.sec, c.expected.min, c.expected.hour, c.expected.day,
                     c.expected.month, c.expected.year);
    }
}

TEST(UtilsTime, FarFutureBreaksDownAtOnce)
{
    _timeData t{};
    // INT64_MAX ms is more than 292 million years, so stepping year by year would take that many
    // rounds. The 807 expected below is the last three digits of INT64_MAX.
    utils::gettime(&t, INT64_MAX);
    // Checked against the C library, which handles years this large.
    time_t seconds = static_cast<time_t>(INT64_MAX / 1000);
    std::tm tm{};
    ASSERT_NE(gmtime_r(&seconds, &tm), nullptr);
    expectFields(t, 807, tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, int(tm.tm_year) + 1900);
}

TEST(UtilsTime, EveryDayFrom1970To2100MatchesTheCLibraryBothWays)
{
    const int64_t lastDay = (int64_t(4133980800) / 86400); // 2101-01-01
    for (int64_t day = 0; day < lastDay; ++day) {
        // A different time of day each day, so every field takes many values.
        const int64_t secondOfDay = (day * 7919) % 86400;
        // Day 11, for example, gets second 87109 % 86400 = 709, which is 00:11:49, and 11 ms.
        const int64_t ms = (day * 86400 + secondOfDay) * 1000 + day % 1000;
        _timeData t{};
        utils::gettime(&t, ms);

        time_t seconds = static_cast<time_t>(ms / 1000);
        std::tm tm{};
        gmtime_r(&seconds, &tm);
        if (t.year != tm.tm_year + 1900 || t.month != tm.tm_mon || t.day != tm.tm_mday || t.hour != tm.tm_hour ||
            t.min != tm.tm_min || t.sec != tm.tm_sec || t.ms != ms % 1000) {
            ADD_FAILURE() << "day " << day << " breaks down to " << t.year << "-" << t.month + 1 << "-" << t.day;
            return;
        }
        // _gettimems rewrites its argument, so it gets a copy; the milliseconds are taken off the
        // expected value because it drops them.
        _timeData back = t;
        if (utils::_gettimems(&back) != ms - ms % 1000) {
            ADD_FAILURE() << "day " << day << " does not convert back";
            return;
        }
    }
}

TEST(UtilsTime, NormalisesFieldsAndDropsMilliseconds)
{
    struct Case
    {
        const char* what;
        _timeData in;
        _timeData out; // normalised fields (ms untouched)
        int64_t ms;
    };
    // Second -1 on 2000-01-01 borrows through minute, hour, day, month and year to reach
    // 1999-12-31 23:59:59. Day numbers count from the first of the given month, so day 0 of March
    // 2024 is February 29 and day 366 of January 2024 is December 31.
    const Case cases[] = {
        {"epoch with ms", fields(500, 0, 0, 0, 1, 0, 1970), fields(500, 0, 0, 0, 1, 0, 1970), 0},
        {"75 seconds", fields(0, 75, 10, 5, 3, 4, 2021), fields(0, 15, 11, 5, 3, 4, 2021), 1620018675000},
        {"day 0 of March in a leap year", fields(0, 0, 0, 0, 0, 2, 2024), fields(0, 0, 0, 0, 29, 1, 2024),
         1709164800000},
        {"day 0 of January", fields(0, 0, 0, 0, 0, 0, 2024), fields(0, 0, 0, 0, 31, 11, 2023), 1703980800000},
        {"month 12", fields(0, 0, 0, 0, 1, 12, 2023), fields(0, 0, 0, 0, 1, 0, 2024), 1704067200000},
        {"February 29 stays", fields(0, 0, 0, 12, 29, 1, 2024), fields(0, 0, 0, 12, 29, 1, 2024), 1709208000000},
        {"February 29 of a common year", fields(0, 0, 0, 0, 29, 1, 2023), fields(0, 0, 0, 0, 1, 2, 2023),
         1677628800000},
        {"second -1 borrows a minute", fields(0, -1, 0, 0, 1, 0, 2000), fields(0, 59, 59, 23, 31, 11, 1999),
         946684799000},
        {"hour 24", fields(0, 0, 0, 24, 31, 11, 1999), fields(0, 0, 0, 0, 1, 0, 2000), 946684800000},
        {"month -1", fields(0, 0, 0, 0, 15, -1, 2000), fields(0, 0, 0, 0, 15, 11, 1999), 945216000000},
        {"day 366 of a leap year", fields(0, 0, 0, 0, 366, 0, 2024), fields(0, 0, 0, 0, 31, 11, 2024), 1735603200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _timeData t = c.in;
        EXPECT_EQ(utils::_gettimems(&t), c.ms);
        expectFields(t, c.out.ms, c.out.sec, c.out.min, c.out.hour, c.out.day, c.out.month, c.out.year);
    }
}

TEST(UtilsTime, OutOfRangeFieldsGiveADefinedResult)
{
    struct Case
    {
        const char* what;
        _timeData in;
        int64_t ms;
    };
    // -1 marks a date that cannot be converted. It cannot be taken for a real time, because real
    // results are whole seconds and so multiples of 1000. Month -13 of year 0 is December of year
    // -2, and the milliseconds of year INT_MAX would overflow int64_t.
    const Case cases[] = {
        {"negative year", fields(0, 0, 0, 0, 1, 0, -1), -1},
        {"months back past year 0", fields(0, 0, 0, 0, 1, -13, 0), -1},
        {"largest year", fields(0, 0, 0, 0, 1, 0, INT_MAX), -1},
        {"largest month", fields(0, 0, 0, 0, 1, INT_MAX, INT_MAX), -1},
        {"smallest fields", fields(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _timeData t = c.in;
        EXPECT_EQ(utils::_gettimems(&t), c.ms);
    }

    // Huge field values carry into years at once; the C library is the reference.
    const _timeData huge[] = {
        fields(0, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 1970),
        fields(0, 0, 0, 0, 1000000000, 0, 1970),
        fields(0, 0, 0, 0, -700000000, 0, 2000000),
        fields(0, 0, 0, 0, 1, 1200000000, 1970),
    };
    // The 1200000000 months are 100 million years and lead to year 100001970, whose milliseconds
    // still fit in int64_t.
    for (const _timeData& in : huge) {
        _timeData t = in;
        const int64_t ms = utils::_gettimems(&t);
        std::tm tm{};
        tm.tm_sec = in.sec;
        tm.tm_min = in.min;
        tm.tm_hour = in.hour;
        tm.tm_mday = in.day;
        tm.tm_mon = in.month;
        tm.tm_year = in.year - 1900;
        // timegm reads the fields as UTC and, like _gettimems, normalises them in place, so tm
        // afterwards holds the expected year and day.
        const int64_t expected = int64_t(timegm(&tm)) * 1000;
        EXPECT_EQ(ms, expected) << "day " << in.day << " month " << in.month;
        EXPECT_EQ(t.year, tm.tm_year + 1900);
        EXPECT_EQ(t.day, tm.tm_mday);
    }
}

TEST(UtilsTime, NormalisationMatchesTheCLibrary)
{
    std::mt19937 random(1970);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 20000; ++i) {
        // Argument evaluation order and the mapping of uniform_int_distribution are left to the
        // compiler and library, so the same seed can give other values elsewhere. The failure
        // message prints the fields needed to repeat a case.
        const _timeData given = fields(in(0, 999), in(-200000, 200000), in(-200000, 200000), in(-100000, 100000),
                                       in(-2000000, 2000000), in(-2400, 2400), in(1970, 2400));
        std::tm tm{};
        tm.tm_sec = given.sec;
        tm.tm_min = given.min;
        tm.tm_hour = given.hour;
        tm.tm_mday = given.day;
        tm.tm_mon = given.month;
        tm.tm_year = given.year - 1900;
        const int64_t expected = int64_t(timegm(&tm)) * 1000;
        // 2000000 days are about 5476 years, so some draws can land before year 0, where
        // _gettimems answers -1 but timegm still gives a time.
        if (tm.tm_year + 1900 < 0)
            continue;
        _timeData t = given;
        const int64_t ms = utils::_gettimems(&t);
        if (ms != expected || t.year != tm.tm_year + 1900 || t.month != tm.tm_mon || t.day != tm.tm_mday ||
            t.hour != tm.tm_hour || t.min != tm.tm_min || t.sec != tm.tm_sec || t.ms != given.ms) {
            ADD_FAILURE() << "fields " << given.sec << " " << given.min << " " << given.hour << " " << given.day << " "
                          << given.month << " " << given.year << " give " << ms << ", expected " << expected;
            return;
        }
    }
}
