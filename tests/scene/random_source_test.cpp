#include "scene/random_source.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

std::vector<float> Draw(RandomSource& random, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(random.NextRandom(1));
    return values;
}

// The sequence of data number 4711. A data number must give the same scene on
// every machine and in every later version: any change to the generator, its
// seeding or the float conversion shows up here first.
TEST(RandomSource, SequenceOfDataNumber4711IsPinned) {
    RandomSource random;
    const std::array<float, 5> expected = {0x1.a3b9a4p-2f, 0x1.8da964p-2f, 0x1.453c48p-3f, 0x1.028a8p-1f,
                                           0x1.b681eap-1f};
    std::array<float, 5> actual{};
    actual[0] = random.NextRandom(-4711.0f);
    for (std::size_t i = 1; i < actual.size(); ++i) actual[i] = random.NextRandom(1);
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "value " << i;
}

TEST(RandomSource, ValuesLieInTheUnitInterval) {
    RandomSource random;
    random.NextRandom(-1.0f);
    for (float value : Draw(random, 100000)) {
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}

TEST(RandomSource, NegativeArgumentReseedsReproducibly) {
    RandomSource a;
    RandomSource b;
    Draw(b, 17);  // b has moved on; reseeding must forget that
    const float firstA = a.NextRandom(-4711.0f);
    const float firstB = b.NextRandom(-4711.0f);
    EXPECT_EQ(firstA, firstB);
    EXPECT_EQ(Draw(a, 50), Draw(b, 50));

    RandomSource c;
    c.NextRandom(-4712.0f);
    RandomSource d;
    d.NextRandom(-4711.0f);
    EXPECT_NE(Draw(c, 10), Draw(d, 10));
}

TEST(RandomSource, ZeroNeitherReseedsNorAdvances) {
    RandomSource a;
    RandomSource b;
    a.NextRandom(-99.0f);
    b.NextRandom(-99.0f);
    a.NextRandom(1);
    b.NextRandom(1);
    a.NextRandom(0);
    a.NextRandom(-0.0f);
    EXPECT_EQ(Draw(a, 20), Draw(b, 20));
}

TEST(RandomSource, DataNumbersThatReadAsTheSameFloatShareASequence) {
    // 16777217 has no float of its own: it reads as 16777216.
    RandomSource a;
    RandomSource b;
    a.NextRandom(-16777216.0f);
    b.NextRandom(-static_cast<float>(16777217.0));
    EXPECT_EQ(Draw(a, 20), Draw(b, 20));
}

TEST(RandomSource, MinusFiveAndFiveHaveDistinctSequences) {
    RandomSource a;
    RandomSource b;
    a.SeedFromDataNumber(-5.0f);
    b.SeedFromDataNumber(5.0f);
    EXPECT_NE(Draw(a, 10), Draw(b, 10));
}

TEST(RandomSource, ClockReseedsDifferEvenForTheSameTimerReading) {
    RandomSource random;
    random.ReseedFromClock(123456789);
    const std::vector<float> first = Draw(random, 10);
    random.ReseedFromClock(123456789);
    const std::vector<float> second = Draw(random, 10);
    EXPECT_NE(first, second);

    // And no clock sequence is that of the data number with the same value.
    RandomSource data;
    data.SeedFromDataNumber(123456789.0f);
    EXPECT_NE(Draw(data, 10), first);
}

TEST(RandomSource, TheLastClockSeedGivesTheSameSequenceAgain) {
    RandomSource clock;
    clock.ReseedFromClock(987654321);
    const std::uint64_t seed = clock.LastClockSeed();
    const std::vector<float> drawn = Draw(clock, 10);

    RandomSource again;
    again.ReseedFromSeed(seed);
    EXPECT_EQ(again.LastClockSeed(), seed);
    EXPECT_EQ(Draw(again, 10), drawn);
}

// One reader of seeds for every place a seed is read back: "0x" or not,
// either case, all of the digits, nothing more.
TEST(ParseSeed, ReadsWhatSeedTextWritesAndNothingElse) {
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0x8B41D0955B401714", 0x8B41D0955B401714u},
        {"8b41d0955b401714", 0x8B41D0955B401714u},
        {"0X12", 0x12u},
        {"12", 0x12u},
        {"0xFFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFu},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"0x10000000000000000", std::nullopt},
        {"0xZZ", std::nullopt},
        {" 0x12", std::nullopt},
        {"0x12 ", std::nullopt},
        {"-12", std::nullopt},
        {"0x-12", std::nullopt},
    };
    for (const auto& [text, seed] : cases) EXPECT_EQ(ParseSeed(text), seed) << text;
    for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{0x0123456789ABCDEF}, ~std::uint64_t{0}})
        EXPECT_EQ(ParseSeed(SeedText(seed)), seed);
}

}  // namespace
}  // namespace tessaro
