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

// The hour, minute and second of t's time-of-day part through a printf
// pattern with three %02d.
std::string Format(DayFraction t, const char* pattern) {
    const ClockParts p = Split(t);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, p.hour, p.minute, p.second);
    return buffer;
}

}  // namespace

DayFraction Elapsed(DayFraction later, DayFraction earlier) {
    DayFraction d = later - earlier;
    if (d < 0) d += 1.0;
    return d;
}

std::string FormatClock(DayFraction t) { return Format(t, "%02d:%02d:%02d"); }

std::string FormatJapaneseClock(DayFraction t) { return Format(t, "%02d時%02d分%02d秒"); }

std::string FormatCompactClock(DayFraction t) { return Format(t, "%02d%02d%02d"); }

}  // namespace tessaro
