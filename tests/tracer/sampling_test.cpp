// Anti-aliasing arithmetic: where the samples of a pixel lie and how their
// components are averaged.
#include <gtest/gtest.h>

#include "tracer/tracer.h"

namespace tessaro {
namespace {

TEST(SamplePosition, CentresOfEqualPartsOfThePixel) {
    // One sample is the pixel itself, exactly, even far from the origin.
    for (int p : {0, 1, -7, 641, 32767, -32768}) EXPECT_EQ(SamplePosition(p, 0, 1), static_cast<double>(p)) << p;
    // With two samples the pixel's unit width splits into halves whose centres lie a quarter from
    // the pixel: 10 - 0.5 + 0.5 / 2 = 9.75 and 10 - 0.5 + 1.5 / 2 = 10.25.
    EXPECT_EQ(SamplePosition(10, 0, 2), 9.75);
    EXPECT_EQ(SamplePosition(10, 1, 2), 10.25);
    EXPECT_EQ(SamplePosition(0, 0, 4), -0.375);
    EXPECT_EQ(SamplePosition(0, 3, 4), 0.375);
    EXPECT_EQ(SamplePosition(5, 1, 3), 5.0);  // the middle of three
    // For every count up to MaxSamples, each sample must lie strictly inside the pixel's half-open
    // span around 100 and grow with i, so no two samples coincide.
    for (int n = 1; n <= MaxSamples; ++n)
        for (int i = 0; i < n; ++i) {
            EXPECT_GT(SamplePosition(100, i, n), 99.5) << n << ", " << i;
            EXPECT_LT(SamplePosition(100, i, n), 100.5) << n << ", " << i;
            if (i > 0) {
                EXPECT_GT(SamplePosition(100, i, n), SamplePosition(100, i - 1, n));
            }
        }
}

// A component summed over the n x n samples of a pixel, and the average expected after rounding.
struct AverageCase {
    int sum, n, average;
    friend void PrintTo(const AverageCase& c, std::ostream* out) { *out << c.sum << " / " << c.n * c.n; }
};

class AverageOfSamplesTest : public testing::TestWithParam<AverageCase> {};

TEST_P(AverageOfSamplesTest, DividesByTheCountRoundingHalfToEven) {
    EXPECT_EQ(AverageOfSamples(GetParam().sum, GetParam().n), GetParam().average)
        << GetParam().sum << " / " << GetParam().n * GetParam().n;
}

// The halves (0.5, 1.5, 2.5, 127.5, 126.5) pin rounding half to even; the rest check plain
// rounding and that a full 255 stays 255.
INSTANTIATE_TEST_SUITE_P(
    Sums, AverageOfSamplesTest,
    testing::Values(AverageCase{0, 1, 0}, AverageCase{255, 1, 255}, AverageCase{2, 2, 0},  // 0.5
                    AverageCase{6, 2, 2},                                                    // 1.5
                    AverageCase{10, 2, 2},                                                   // 2.5
                    AverageCase{3, 2, 1},                                                    // 0.75
                    AverageCase{1021, 2, 255},                                               // 255.25
                    AverageCase{4, 3, 0},                                                    // 0.44
                    AverageCase{5, 3, 1},                                                    // 0.56
                    AverageCase{18, 6, 0},                                                   // 0.5
                    AverageCase{54, 6, 2},                                                   // 1.5
                    AverageCase{255 * 64, 8, 255}, AverageCase{32 * 255, 8, 128},           // 127.5
                    AverageCase{32 * 253, 8, 126}),                                          // 126.5
    [](const testing::TestParamInfo<AverageCase>& info) {
        // Names join index, sum and n with underscores: case 4 gives "r4_10_2_", and pop_back
        // drops the last underscore to "r4_10_2".
        std::string name = "r";
        for (std::size_t part : {info.index, static_cast<std::size_t>(info.param.sum), static_cast<std::size_t>(info.param.n)})
            (name += std::to_string(part)) += '_';
        name.pop_back();
        return name;
    });

TEST(SamplePixel, AveragesEachChannelOverTheSamples) {
    // Red is 255 left of x = 10, green below y = 20.5; blue counts samples.
    int calls = 0;
    // Blue holds the running call count, so the averaged blue shows how many traces were made and
    // in what order they were summed.
    auto traceAt = [&calls](double x, double y) {
        ++calls;
        return Rgb{static_cast<std::int16_t>(x < 10 ? 255 : 0), static_cast<std::int16_t>(y > 20.5 ? 100 : 0),
                   static_cast<std::int16_t>(calls)};
    };
    // Pixel (10, 20) sampled 2 x 2: x at 9.75 and 10.25, y at 19.75 and 20.25.
    EXPECT_EQ(SamplePixel(10, 20, 2, traceAt), (Rgb{128, 0, 2}));  // 127.5 -> 128; (1+2+3+4)/4 = 2.5 -> 2
    EXPECT_EQ(calls, 4);
    // Reset so the single trace below gets blue 1; at (10, 21) x = 10 is not left of 10 and y = 21
    // lies above 20.5, giving red 0 and green 100.
    calls = 0;
    // With one sample the pixel is its own trace.
    EXPECT_EQ(SamplePixel(10, 21, 1, traceAt), (Rgb{0, 100, 1}));
}

}  // namespace
}  // namespace tessaro
