#pragma once

#include <cstdint>

// Broken-down time of the application clock (no time zone): the value given is
// split unchanged into calendar fields.
struct _timeData
{
    int32_t ms;    // 0-999
    int32_t sec;   // 0-59
    int32_t min;   // 0-59
    int32_t hour;  // 0-23
    int32_t day;   // 1-31, day of the month
    int32_t month; // 0-11, 0 = January
    int32_t year;  // full year, e.g. 2024
};
