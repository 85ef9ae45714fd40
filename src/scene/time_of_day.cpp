#include "scene/time_of_day.h"

#include <cmath>
#include <cstdio>

namespace tessaro {

namespace {

struct ClockParts {
    int hour, minute, second;
};

ClockParts Split(DayFraction t) {
    // Whole seconds of the time-of-day part, rounded half to even; a negative
    // value counts back from the following midnight.
    double seconds = std::nearbyint((t - std::floor(t)) * SecondsPerDay);
    long s = static_cast<long>(seconds) % 86400;
    if (s < 0) s += 86400;
    return {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
}

// The hour, minute and second of t's time-of-day part, two digits each,
// each followed by its mark.
std::string Format(DayFraction t, const char* hourMark, const char* minuteMark, const char* secondMark) {
    const ClockParts p = Split(t);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02d%s%02d%s%02d%s", p.hour, hourMark, p.minute, minuteMark, p.second,
                  secondMark);
    return buffer;
}

}  // namespace

DayFraction Elapsed(DayFraction later, DayFraction earlier) {
    DayFraction d = later - earlier;
    if (d < 0) d += 1.0;
    return d;
}

std::string FormatClock(DayFraction t) { return Format(t, ":", ":", ""); }

std::string FormatJapaneseClock(DayFraction t) { return Format(t, "時", "分", "秒"); }

std::string FormatCompactClock(DayFraction t) { return Format(t, "", "", ""); }

}  // namespace tessaro
