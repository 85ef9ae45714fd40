// Comparing pictures in tests: EXPECT_TRUE(SameImage(actual, expected))
// names the first pixel where they part and both its colours, where
// EXPECT_TRUE(a == b) would only say "false". Pictures print as their size,
// never as the bytes of their shared pixels.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "render/image.h"

namespace tessaro {

inline void PrintTo(const Image& image, std::ostream* out) {
    *out << image.Width() << 'x' << image.Height() << " picture";
}

namespace test {

inline std::string ColourText(std::uint32_t colour) {
    return "(" + std::to_string(RedOf(colour)) + ", " + std::to_string(GreenOf(colour)) + ", " +
           std::to_string(BlueOf(colour)) + ")";
}

inline testing::AssertionResult SameImage(const Image& actual, const Image& expected) {
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        return testing::AssertionFailure() << "the picture is " << actual.Width() << 'x' << actual.Height()
                                           << ", expected " << expected.Width() << 'x' << expected.Height();
    }
    long differing = 0;
    int firstX = 0, firstY = 0;
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            if (actual.At(x, y) == expected.At(x, y)) continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (differing == 0) {
        return testing::AssertionSuccess() << "the " << actual.Width() << 'x' << actual.Height()
                                           << " pictures are the same";
    }
    return testing::AssertionFailure() << "pixel (" << firstX << ", " << firstY << ") is "
                                       << ColourText(actual.At(firstX, firstY)) << ", expected "
                                       << ColourText(expected.At(firstX, firstY)) << "; " << differing << " of "
                                       << actual.Width() * actual.Height() << " pixels differ";
}

}  // namespace test
}  // namespace tessaro
