/*
 * Checks that BatchBarCount folds a picture's place in a batch and its rows done into one count:
 * whole rows while they fit an int, else millionths rounded down, so the bar fills only at the
 * batch's very last row.
 */
#include "progress.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(BatchBarCount, CountsTheBatchWithoutOverflow) {
    constexpr std::int64_t Huge = 2'000'000'000'000'001;  // pictures of the widest --data-range
    struct Case {
        std::int64_t picture, pictures;
        int done, total;
        BarCount expected;
    };
    // Picture 2 of 4 at row 5 of 10 counts 2*10+5 = 25 of 40; picture 10^6 of 10^9 at 100 of 100
    // rows is 1000.001 millionths, floored to 1000.
    for (const Case c : {
             Case{0, 1, 5, 10, {5, 10}},
             Case{2, 4, 5, 10, {25, 40}},
             Case{3, 4, 10, 10, {40, 40}},
             // Rows beyond an int: millionths, never the whole too early.
             Case{0, Huge, 0, 32767, {0, 1'000'000}},
             Case{Huge / 2, Huge, 0, 32767, {499'999, 1'000'000}},
             Case{Huge - 1, Huge, 32766, 32767, {999'999, 1'000'000}},
             Case{Huge - 1, Huge, 32767, 32767, {1'000'000, 1'000'000}},
             Case{1'000'000, 1'000'000'000, 100, 100, {1'000, 1'000'000}},
         }) {
        const BarCount count = BatchBarCount(c.picture, c.pictures, c.done, c.total);
        EXPECT_EQ(count.done, c.expected.done) << c.picture << " of " << c.pictures;
        EXPECT_EQ(count.total, c.expected.total) << c.picture << " of " << c.pictures;
    }
}

}  // namespace
}  // namespace tessaro
