/*
 * Converts between milliseconds since 1970 and calendar fields by counting days. Months run from 0
 * to 11 and days from 1. Both directions take whole 400-year eras off the day count first, which
 * bounds the loops that walk years or months. _gmtime_r raises negative input to 0, while
 * _gettimems accepts fields out of range, carries them with floor division and writes the normal
 * form back.
 */
#include "app/utils.h"

#include <cstring>
#include <limits>

namespace {

constexpr int64_t MS_PER_DAY = 86400 * 1000LL;
// Days in 400 Gregorian years: the calendar repeats after this many.
constexpr int64_t DAYS_PER_ERA = 146097;
// Above this year the result no longer fits int64 milliseconds.
constexpr int64_t MAX_YEAR = 200000000;

constexpr int32_t MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeap(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int64_t yearDays(int64_t year)
{
    return isLeap(year) ? 366 : 365;
}

int64_t monthDays(int64_t year, int64_t month)
{
    // month has to be 0 to 11, as it indexes the table; 1 is February.
    return month == 1 && isLeap(year) ? 29 : MONTH_DAYS[month];
}

// Floor division and its remainder, for carrying negative fields.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // C++ division truncates towards zero, so -1 / 60 is 0; the correction makes it -1, and
    // floorMod then gives 59.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// Days from 1970-01-01 to January 1 of year (proleptic Gregorian).
int64_t daysBeforeYear(int64_t year)
{
    int64_t y = year - 1;
    // Counts the leap years up to year - 1. For 1973 that is 493 - 19 + 4 = 478, one above the 477
    // before 1970, so the result is 3 * 365 + 1 = 1096.
    int64_t leaps = floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
    constexpr int64_t LEAPS_BEFORE_1970 = 1969 / 4 - 1969 / 100 + 1969 / 400;
    return (year - 1970) * 365 + leaps - LEAPS_BEFORE_1970;
}

int32_t clampToInt32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

namespace utils {

void gettime(_timeData* out, int64_t ms)
{
    _gmtime_r(&ms, out);
}

void _gmtime_r(const int64_t* ms, _timeData* out)
{
    if (out == nullptr)
        return;
    int64_t value = (ms != nullptr && *ms > 0) ? *ms : 0;

    out->ms = static_cast<int32_t>(value % 1000);
    int64_t days = value / MS_PER_DAY;
    int64_t r = (value / 1000) % 86400;
    out->sec = static_cast<int32_t>(r % 60);
    out->min = static_cast<int32_t>((r % 3600) / 60);
    out->hour = static_cast<int32_t>(r / 3600);

    // Whole 400-year eras first, so that far dates do not walk year by year.
    int64_t year = 1970 + 400 * (days / DAYS_PER_ERA);
    days %= DAYS_PER_ERA;
    while (days >= yearDays(year)) {
        days -= yearDays(year);
        ++year;
    }
    int64_t month = 0;
    // Day 11016 since 1970 arrives here as year 2000 with 59 days left; January takes 31, and the
    // remaining 28 are fewer than February's 29, so the date is February 29.
    while (days >= monthDays(year, month)) {
        days -= monthDays(year, month);
        ++month;
    }
    out->day = static_cast<int32_t>(days + 1);
    out->month = static_cast<int32_t>(month);
    out->year = static_cast<int32_t>(year);
}

int64_t _gettimems(_timeData* t)
{
    if (t == nullptr)
        return -1;

    int64_t sec = t->sec;
    int64_t min = int64_t(t->min) + floorDiv(sec, 60);
    sec = floorMod(sec, 60);
    int64_t hour = int64_t(t->hour) + floorDiv(min, 60);
    min = floorMod(min, 60);
    int64_t dayCarry = floorDiv(hour, 24);
    hour = floorMod(hour, 24);
    // Months carry into the year before the days are spread, because the length of a month depends
    // on its year.
    int64_t year = int64_t(t->year) + floorDiv(t->month, 12);
    int64_t month = floorMod(t->month, 12);

    int64_t days = dayCarry + (int64_t(t->day) - 1);
    // Any date plus one era is the same date 400 years on.
    year += 400 * floorDiv(days, DAYS_PER_ERA);
    // Day 0 comes here as -1: the year has gone back 400, and 146096 days are walked forward to
    // the last day of the month before.
    days = floorMod(days, DAYS_PER_ERA);
    while (days >= monthDays(year, month)) {
        days -= monthDays(year, month);
        if (++month == 12) {
            month = 0;
            ++year;
        }
    }

    t->sec = static_cast<int32_t>(sec);
    t->min = static_cast<int32_t>(min);
    t->hour = static_cast<int32_t>(hour);
    t->day = static_cast<int32_t>(days + 1);
    t->month = static_cast<int32_t>(month);
    t->year = clampToInt32(year);

    // Tests the year before clamping. The fields are already normalised at this point, and -1
    // cannot be mistaken for a time, as real results are multiples of 1000.
    if (year < 0 || year > MAX_YEAR)
        return -1;
    int64_t n = daysBeforeYear(year) + days;
    for (int64_t m = 0; m < month; ++m)
        n += monthDays(year, m);
    return (n * 86400 + hour * 3600 + min * 60 + sec) * 1000;
}

} // namespace utils
