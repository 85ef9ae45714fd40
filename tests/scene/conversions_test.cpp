/*
 * Tests the conversions between text and numbers. ValueOfText reads the longest numeric prefix and
 * gives 0 when there is none, while StrictValueOfText accepts only a number with blanks around it
 * and otherwise throws Failure. TextOfNumber writes decimal text that reads back close to the
 * value, PrintableText escapes bytes that could steer a terminal as \xNN, and RoundToInt16 rounds
 * halves to even within the signed 16-bit range. Each parameterized case carries a name that gtest
 * uses for it. CommaLocaleTest switches the numeric locale to a comma one and checks that reading
 * and writing still use the decimal point.
 */
#include "scene/conversions.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// One ValueOfText case: a name for gtest, the text and the number its prefix must give.
struct ValueCase {
    const char* name;
    std::string text;
    double expected;
    friend void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }
};

class ValueOfTextTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueOfTextTest, ReadsTheNumericPrefix) {
    // The text is printed in quotes so leading blanks show on failure.
    EXPECT_EQ(ValueOfText(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Reading stops at the first character that cannot extend a number. So "1.5e2x" gives 150, "1e"
// gives 1 because an exponent needs digits, "0x1A" gives 0 from its leading zero, and "--5" gives
// 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValueOfTextTest,
    testing::Values(ValueCase{"QualityItem", "  8:イメージテスト", 8}, ValueCase{"SizeItem", " 95:画面 1/3", 95},
                    ValueCase{"TrailingLetters", "123abc", 123}, ValueCase{"Empty", "", 0},
                    ValueCase{"NoNumber", "abc", 0}, ValueCase{"Negative", "-5", -5},
                    ValueCase{"DoubleMinus", "--5", 0}, ValueCase{"ExponentThenLetter", "1.5e2x", 150},
                    ValueCase{"ExponentWithoutDigits", "1e", 1}, ValueCase{"LeadingPoint", ".5", 0.5},
                    ValueCase{"TabAndBlank", "\t 7", 7}, ValueCase{"LoneSign", "+", 0},
                    ValueCase{"LonePoint", ".", 0}, ValueCase{"HexIsNotRead", "0x1A", 0}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(StrictValueOfText, AcceptsAWholeNumberWithBlanksAround) {
    EXPECT_EQ(StrictValueOfText("5"), 5);
    // Blanks are allowed on both sides, so " -2.5e1 " reads as -25.
    EXPECT_EQ(StrictValueOfText(" -2.5e1 "), -25);
}

TEST(StrictValueOfText, RejectsAnythingThatIsNotJustANumber) {
    // Unlike ValueOfText, these inputs throw instead of giving a prefix or 0: an incomplete
    // exponent, a trailing letter or blank-only text.
    for (const char* text : {"", "   ", "abc", "5x", "--5", "1e", "8:イメージ", "."})
        EXPECT_THROW(StrictValueOfText(text), Failure) << '"' << text << '"';
}

TEST(TextOfNumber, WritesPlainDecimalText) {
    EXPECT_EQ(TextOfNumber(15), "15");
    EXPECT_EQ(TextOfNumber(-5), "-5");
    EXPECT_EQ(TextOfNumber(0), "0");
    // Negative zero is written without its sign.
    EXPECT_EQ(TextOfNumber(-0.0), "0");
    EXPECT_EQ(TextOfNumber(0.25), "0.25");
    // Six-digit whole numbers stay plain, while 1e20 switches to exponent form.
    EXPECT_EQ(TextOfNumber(999998), "999998");
}

struct RoundTripCase {
    const char* name;
    double value;
    std::string text;
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class TextOfNumberRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Every text reads back as a number of the same kind and close to the value.
TEST_P(TextOfNumberRoundTrip, ReadsBackAsTheSameKindOfNumber) {
    const double value = GetParam().value;
    const std::string text = TextOfNumber(value);
    EXPECT_EQ(text, GetParam().text);
    // The tolerance below is 5e-15 of the value, about half a unit in the 15th digit. For 5e-324
    // it underflows to 0, so that text must read back exactly.
    const double back = ValueOfText(text);
    // Infinity cannot be compared within a tolerance, so both sides must agree on being infinite,
    // and then be equal.
    EXPECT_EQ(std::isinf(back), std::isinf(value)) << text;
    if (std::isinf(value)) EXPECT_EQ(back, value);
    else EXPECT_NEAR(back, value, std::fabs(value) * 5e-15) << text;
}

constexpr double Largest = std::numeric_limits<double>::max();
// Infinity is written as "1E+309", which is beyond the double range and so reads back as infinity.
constexpr double Infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, TextOfNumberRoundTrip,
    testing::Values(RoundTripCase{"Third", 1.0 / 3, "0.333333333333333"},
                    RoundTripCase{"LargeWhole", 1e20, "1E+20"},
                    RoundTripCase{"Tiny", 5e-324, "4.94065645841247E-324"},
                    // 15 digits of the largest doubles round up past them and
                    // read back as infinity; these keep 17.
                    RoundTripCase{"Largest", Largest, "1.7976931348623157E+308"},
                    RoundTripCase{"MinusLargest", -Largest, "-1.7976931348623157E+308"},
                    RoundTripCase{"BelowLargest", 1.79769313486231e308, "1.79769313486231E+308"},
                    RoundTripCase{"Infinity", Infinity, "1E+309"},
                    RoundTripCase{"MinusInfinity", -Infinity, "-1E+309"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

struct PrintableCase {
    const char* name;
    std::string text;
    std::string shown;
    friend void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.name; }
};

class PrintableTextTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTextTest, EscapesWhatCouldSteerATerminal) {
    EXPECT_EQ(PrintableText(GetParam().text), GetParam().shown);
}

// Control bytes, DEL and NUL become \xNN in upper-case hex, and other well-formed multibyte text
// passes unchanged. The two-byte UTF-8 form of a C1 control is escaped byte by byte, and a stray
// or cut-off byte is escaped on its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTextTest,
    testing::Values(PrintableCase{"Plain", "picture-4711.bmp", "picture-4711.bmp"},
                    PrintableCase{"Japanese", "ﾃﾞｽｸﾄｯﾌﾟ/描画.bmp", "ﾃﾞｽｸﾄｯﾌﾟ/描画.bmp"},
                    PrintableCase{"TitleSequence", "e\x1B]0;T\a.bmp", "e\\x1B]0;T\\x07.bmp"},
                    PrintableCase{"LineBreaks", "a\nb\r\t", "a\\x0Ab\\x0D\\x09"},
                    PrintableCase{"Delete", "\x7F", "\\x7F"},
                    PrintableCase{"C1Csi", "\xC2\x9B" "31m", "\\xC2\\x9B" "31m"},
                    PrintableCase{"LatinAfterC1", "\xC2\xA0", "\xC2\xA0"},
                    PrintableCase{"LoneByte", "\x9B" "31m", "\\x9B" "31m"},
                    PrintableCase{"CutSequence", "\xE6\x8F", "\\xE6\\x8F"},
                    PrintableCase{"Nul", std::string("a\0b", 3), "a\\x00b"}),
    [](const testing::TestParamInfo<PrintableCase>& info) { return std::string(info.param.name); });

struct RoundCase {
    const char* name;
    double value;
    int expected;
    friend void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }
};

class RoundToInt16Test : public testing::TestWithParam<RoundCase> {};

// Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 127.5 gives 128.
TEST_P(RoundToInt16Test, RoundsHalvesToEven) { EXPECT_EQ(RoundToInt16(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Values, RoundToInt16Test,
    testing::Values(RoundCase{"ZeroPointFive", 0.5, 0}, RoundCase{"OnePointFive", 1.5, 2},
                    RoundCase{"TwoPointFive", 2.5, 2}, RoundCase{"MinusZeroPointFive", -0.5, 0},
                    RoundCase{"MinusOnePointFive", -1.5, -2}, RoundCase{"HundredTwentySevenPointFive", 127.5, 128},
                    RoundCase{"JustAboveHalf", 2.5000001, 3}, RoundCase{"Largest", 32767.4, 32767},
                    RoundCase{"Smallest", -32768.5, -32768}),
    [](const testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// 32767.5 rounds to the even 32768, one past the range, so it throws, while -32768.5 rounds to
// -32768 and is kept. NaN and infinity throw as well.
TEST(RoundToInt16, FailsOutsideTheSigned16BitRange) {
    for (double value : {32767.5, -32769.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
        EXPECT_THROW(RoundToInt16(value), Failure) << value;
}

// A window toolkit may set the process locale from the environment (Qt does
// on Unix). Number texts must still read and write with a decimal point, or
// a typed data number such as "1.5" gives another scene than elsewhere.
class CommaLocaleTest : public testing::Test {
protected:
    void SetUp() override {
        // The name setlocale returns is copied into a string, since later setlocale calls may
        // overwrite the buffer it points to.
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        // Tries each locale in turn and keeps the first one that is installed and uses a comma as
        // its decimal point.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') return;
        // If none is found, the saved locale is restored before the test is skipped.
        std::setlocale(LC_NUMERIC, previous_.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Restores the numeric locale so that later tests run under the one the process had.
    void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(CommaLocaleTest, NumbersStillUseTheDecimalPoint) {
    EXPECT_EQ(ValueOfText("1.5"), 1.5);
    EXPECT_EQ(ValueOfText("1.5e2x"), 150);
    EXPECT_EQ(StrictValueOfText(" 2.25 "), 2.25);
    EXPECT_EQ(TextOfNumber(0.25), "0.25");
    EXPECT_EQ(TextOfNumber(-2.5), "-2.5");
    // The data number's road to the random source: "-" and its text, read back.
    EXPECT_EQ(ValueOfText("-" + TextOfNumber(ValueOfText("0.5"))), -0.5);
}

}  // namespace
}  // namespace tessaro
