/*
 * Checks that a time of day, built with TimeOfDay from hours, minutes and seconds, prints in three
 * clock patterns, rounds to the nearest second with wrap-around at midnight, and that Elapsed
 * reads forward across midnight.
 */
#include "scene/time_of_day.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(TimeOfDay, ShowsTheThreePatterns) {
    const DayFraction t = TimeOfDay(14, 5, 9);
    EXPECT_EQ(FormatClock(t), "14:05:09");
    EXPECT_EQ(FormatJapaneseClock(t), "14時05分09秒");
    EXPECT_EQ(FormatCompactClock(t), "140509");
}

TEST(TimeOfDay, RoundsToTheNearestSecond) {
    const DayFraction t = TimeOfDay(14, 5, 9);
    EXPECT_EQ(FormatClock(t + 0.4 / SecondsPerDay), "14:05:09");
    EXPECT_EQ(FormatClock(t - 0.4 / SecondsPerDay), "14:05:09");
    EXPECT_EQ(FormatClock(t + 0.6 / SecondsPerDay), "14:05:10");
    // Just before midnight rounds over to the next day's first second.
    EXPECT_EQ(FormatClock(TimeOfDay(23, 59, 59) + 0.7 / SecondsPerDay), "00:00:00");
}

TEST(TimeOfDay, ElapsedAcrossMidnightIsPositive) {
    // The later clock time comes first: 23:59:50 to 00:00:10 gives 00:00:20, positive though the
    // later time's value is smaller.
    const DayFraction d = Elapsed(TimeOfDay(0, 0, 10), TimeOfDay(23, 59, 50));
    EXPECT_GT(d, 0);
    EXPECT_EQ(FormatClock(d), "00:00:20");
    EXPECT_EQ(FormatClock(Elapsed(TimeOfDay(12, 0, 40), TimeOfDay(11, 58, 0))), "00:02:40");
}

TEST(TimeOfDay, ADurationShowsOnlyItsTimeOfDayPart) {
    // One day and one hour prints 01:00:00, and a whole day prints all zeros.
    EXPECT_EQ(FormatClock(25.0 / 24.0), "01:00:00");
    EXPECT_EQ(FormatCompactClock(1.0), "000000");
}

}  // namespace
}  // namespace tessaro
