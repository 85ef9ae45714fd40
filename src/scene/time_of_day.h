// Times of day and durations, held as fractions of a day to the second, and
// their three display patterns.
#pragma once

#include <string>

namespace tessaro {

// A time of day without a date, 0 <= t < 1; a duration is a difference of two.
using DayFraction = double;

constexpr double SecondsPerDay = 86400.0;

// The time of day of a count of seconds since midnight.
constexpr DayFraction TimeOfDay(int hour, int minute, int second) {
    return (hour * 3600.0 + minute * 60.0 + second) / SecondsPerDay;
}

// later - earlier. Both are times of day without a date, so a span that runs
// across midnight comes out negative: one day is added to such a difference.
DayFraction Elapsed(DayFraction later, DayFraction earlier);

// "hh:nn:ss". Only the time-of-day part is shown: 25 hours show as 01:00:00.
std::string FormatClock(DayFraction t);
// "hh時nn分ss秒".
std::string FormatJapaneseClock(DayFraction t);
// "hhnnss", used in file names.
std::string FormatCompactClock(DayFraction t);

}  // namespace tessaro
