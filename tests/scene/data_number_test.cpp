#include "scene/data_number.h"

#include <gtest/gtest.h>

#include "support/test_name.h"

#include <array>

#include "scene/random_source.h"

namespace tessaro::test {
namespace {

std::array<float, 6> Draws(RandomSource& random) {
    std::array<float, 6> values{};
    for (float& v : values) v = random.NextRandom(1);
    return values;
}

// The sequence that follows reseeding a source that has already drawn a few
// values (so "no reseed" shows as continuing that source).
std::array<float, 6> SequenceAfter(std::string_view text) {
    RandomSource random;
    random.NextRandom(-99.0f);
    random.NextRandom(1);
    ReseedFromDataNumber(random, text);
    return Draws(random);
}

struct PairCase {
    std::string a, b;
    bool same;
    friend void PrintTo(const PairCase& c, std::ostream* out) { *out << '"' << c.a << "\" vs \"" << c.b << '"'; }
};

class DataNumberPairs : public testing::TestWithParam<PairCase> {};

TEST_P(DataNumberPairs, SameNumberSameSequence) {
    const auto& c = GetParam();
    EXPECT_EQ(SequenceAfter(c.a) == SequenceAfter(c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DataNumberPairs,
    testing::Values(PairCase{"4711", "4711", true}, PairCase{"4711", "4711abc", true},
                    PairCase{"4711", " 4711.0", true}, PairCase{"4711", "4712", false},
                    // Numbers that are the same single-precision value.
                    PairCase{"16777216", "16777217", true},
                    // A negative number seeds from itself, not from its positive twin.
                    PairCase{"-5", "-5", true}, PairCase{"-5", "5", false}, PairCase{"-5", "-6", false},
                    // Zero and texts without a number do not reseed: the source
                    // carries on, the same for each of them.
                    PairCase{"0", "", true}, PairCase{"0", "abc", true}, PairCase{"0", "5", false},
                    // Numbers beyond the doubles read as infinity, which seeds
                    // like any other number (it once did not reseed at all).
                    PairCase{"1e309", "1e400", true}, PairCase{"1e309", "0", false},
                    PairCase{"-1e309", "0", false}, PairCase{"1e309", "-1e309", false},
                    // Positive numbers below single precision read as its zero
                    // and seed from it (they once did not reseed either).
                    PairCase{"1e-114", "1e-200", true}, PairCase{"1e-114", "0", false}),
    [](const testing::TestParamInfo<PairCase>& info) {
        return CaseName(info.index, info.param.a + " vs " + info.param.b);
    });

TEST(ReseedFromDataNumber, ZeroLeavesTheSourceAsItWas) {
    for (const char* text : {"", "0", "-0", "abc", "0.0"}) {
        RandomSource random;
        random.NextRandom(-7.0f);
        RandomSource untouched = random;
        ReseedFromDataNumber(random, text);
        EXPECT_EQ(Draws(random), Draws(untouched)) << '"' << text << '"';
    }
}

TEST(ReseedFromDataNumber, PositiveNumberSeedsAsTheNegatedArgumentDoes) {
    // The window's start command reseeds with NextRandom(-number); scenes made
    // from a positive number must stay the same through this function.
    for (float number : {1.0f, 4711.0f, 999998.0f, 0.25f}) {
        RandomSource viaText, direct;
        ReseedFromDataNumber(viaText, std::to_string(number));
        direct.NextRandom(-number);
        EXPECT_EQ(Draws(viaText), Draws(direct)) << number;
    }
}

TEST(ReseedFromDataNumber, SameTextSameSequenceAfterOtherDraws) {
    for (const char* text : {"-4711", "1e309", "-1e400", "1.7976931348623157e308", ".1e-113"}) {
        RandomSource first, second;
        for (int i = 0; i < 10; ++i) second.NextRandom(1);
        ReseedFromDataNumber(first, text);
        ReseedFromDataNumber(second, text);
        EXPECT_EQ(Draws(first), Draws(second)) << text;
    }
}

}  // namespace
}  // namespace tessaro::test
