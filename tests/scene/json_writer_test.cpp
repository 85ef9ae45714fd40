/*
 * Tests JsonWriter and JsonString. JsonWriter is a chained builder whose calls append keys,
 * values, arrays and objects to a text that Take returns with a trailing newline, in either a
 * compact or an indented layout. It writes finite numbers in the shortest form that strtod reads
 * back exactly, and writes infinities and NaN as strings. JsonString quotes text, escapes quotes,
 * backslashes and control bytes, and replaces each byte that is not valid UTF-8 with U+FFFD.
 */
#include "scene/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "scene/random_source.h"
#include "support/test_name.h"

namespace tessaro::test {
namespace {

// A number as the writer writes it, alone.
std::string JsonNumber(double x) {
    // Take ends the text with a newline, which is dropped so the number stands alone.
    std::string text = JsonWriter().Number(x).Take();
    text.pop_back();
    return text;
}

// Both layouts, nesting, keys and every kind of value; a number that is not
// finite keeps saying what it was.
TEST(JsonWriter, LaysOutObjectsAndArrays) {
    // The writer is taken by value, so one sequence of calls runs in both layouts.
    auto write = [](JsonWriter json) {
        json.BeginObject().Key("a").Whole(1).Key("rows").BeginArray();
        // BeginArray(true) keeps an array on one line in the indented layout, as the [0.5, "nan"]
        // row shows.
        json.BeginArray(true).Number(0.5).Number(std::numeric_limits<double>::quiet_NaN()).EndArray();
        json.BeginArray(true).EndArray();
        json.EndArray().Key("o").BeginObject().Key("t").String("x\"y").Key("b").Bool(false).EndObject();
        // A float argument is written in its own shortest form, 0.1, not in the longer form of the
        // double it widens to.
        json.Key("f").Number(0.1f).Key("e").BeginObject().EndObject();
        return json.EndObject().Take();
    };
    EXPECT_EQ(write(JsonWriter()),
              "{\"a\":1,\"rows\":[[0.5,\"nan\"],[]],\"o\":{\"t\":\"x\\\"y\",\"b\":false},\"f\":0.1,\"e\":{}}\n");
    EXPECT_EQ(write(JsonWriter(JsonWriter::Layout::Indented)),
              "{\n"
              "  \"a\": 1,\n"
              "  \"rows\": [\n"
              "    [0.5, \"nan\"],\n"
              "    []\n"
              "  ],\n"
              "  \"o\": {\n"
              "    \"t\": \"x\\\"y\",\n"
              "    \"b\": false\n"
              "  },\n"
              "  \"f\": 0.1,\n"
              "  \"e\": {}\n"
              "}\n");
}

TEST(JsonNumber, ShortestFormThatReadsBackExactly) {
    EXPECT_EQ(JsonNumber(0.1), "0.1");
    EXPECT_EQ(JsonNumber(20), "20");
    EXPECT_EQ(JsonNumber(-1), "-1");
    // Exponent form has at least two exponent digits, as in 1e-07.
    EXPECT_EQ(JsonNumber(1e-7), "1e-07");
    // JSON has no literal for them: they are written as strings.
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "\"inf\"");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "\"-inf\"");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "\"nan\"");
    RandomSource random;
    const unsigned seed = 20240611;
    // A fixed seed makes the 2000 values the same on every run, and each failure prints the seed.
    random.SeedFromDataNumber(static_cast<float>(seed));
    for (int i = 0; i < 2000; ++i) {
        // Mantissas in [-0.5, 0.5) are scaled by 10^-20 to 10^19 and get up to 1e-9 added, so most
        // values need many digits.
        const double x =
            (random.NextRandom(1) - 0.5) * std::pow(10.0, static_cast<int>(random.NextRandom(1) * 40) - 20) +
            random.NextRandom(1) * 1e-9;
        // strtod must return the very same double, so the shortest text may not lose a single bit.
        EXPECT_EQ(std::strtod(JsonNumber(x).c_str(), nullptr), x) << "seed " << seed << ", value " << i;
    }
}

struct StringCase {
    std::string text, json;
    friend void PrintTo(const StringCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }
};

class JsonStringEscapes : public testing::TestWithParam<StringCase> {};

TEST_P(JsonStringEscapes, Text) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringEscapes,
    testing::Values(StringCase{"4711", "\"4711\""}, StringCase{"", "\"\""}, StringCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
                    StringCase{"tab\there\nnew\x1F", "\"tab\\u0009here\\u000Anew\\u001F\""},
                    StringCase{std::string("nul\0x", 5), "\"nul\\u0000x\""},
                    StringCase{" 95:画面 1/3", "\" 95:画面 1/3\""}, StringCase{"ﾃﾞｽｸﾄｯﾌﾟ", "\"ﾃﾞｽｸﾄｯﾌﾟ\""},
                    StringCase{"\xF0\x9F\x8E\xA8", "\"\xF0\x9F\x8E\xA8\""},
                    // Bytes that are not UTF-8 become U+FFFD, one per byte.
                    StringCase{"a\xFF"
                               "b",
                               "\"a\xEF\xBF\xBD"
                               "b\""},
                    StringCase{"\xE7\x94", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                    StringCase{"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                    StringCase{"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    [](const testing::TestParamInfo<StringCase>& info) { return CaseName(info.index, info.param.text); });

}  // namespace
}  // namespace tessaro::test
