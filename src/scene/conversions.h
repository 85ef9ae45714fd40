// Conversions between list texts and numbers, used wherever the
// program reads a list item or the data number.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/failure.h"

namespace tessaro {

// The value of the numeric prefix of a text: leading blanks, tabs and line
// feeds are skipped, then an optional sign, digits, an optional decimal point
// with digits and an optional exponent are read. No prefix gives 0.
// ValueOfText("  8:イメージテスト") is 8, ValueOfText("123abc") is 123.
double ValueOfText(std::string_view text);

// The value of a text that must be a number as a whole (blanks around it are
// allowed). Throws Failure for anything else, an empty text included.
double StrictValueOfText(std::string_view text);

// The plain decimal text of a number, without a leading blank: "15", "-5",
// "0.25". Up to 15 significant digits; very large or small values use an
// exponent ("1E+20"). Every text reads back with ValueOfText as a number of
// the same kind: a finite number as a finite one (17 digits where 15 would
// round past the largest double), an infinity as "1E+309" or "-1E+309".
std::string TextOfNumber(double x);

// x in the shortest form that reads back to the same double (float): "0.1",
// "20", "-1e-07"; "nan", "inf" and "-inf" for the numbers that are not finite.
std::string ShortestText(double x);
std::string ShortestText(float x);

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when
// the bytes there are not one (overlong forms and surrogates included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// The text with every byte that could steer a terminal shown as \xNN: C0
// control characters, DEL, the C1 controls U+0080..U+009F and bytes that are
// not UTF-8. Everything else, Japanese included, is kept.
std::string PrintableText(std::string_view text);

// The Failure of a rounding whose result is out of the `bits`-bit range.
[[noreturn]] void FailRounding(double x, int bits);

// The roundings are inline: the tracer rounds several times per hit.
// nearbyint rounds in the current mode, which this program never changes
// from the default round-to-nearest-even.

// Rounds to the nearest signed 16-bit integer, halves to even. A result
// outside -32768..32767 (or NaN) is a Failure.
inline std::int16_t RoundToInt16(double x) {
    const double r = std::nearbyint(x);
    if (!(r >= -32768.0 && r <= 32767.0)) FailRounding(x, 16);
    return static_cast<std::int16_t>(r);
}

// Rounds to the nearest integer, halves to even, for the few places that
// round a real that cannot leave the 32-bit range.
inline std::int32_t RoundHalfEven32(double x) {
    const double r = std::nearbyint(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) FailRounding(x, 32);
    return static_cast<std::int32_t>(r);
}

}  // namespace tessaro
