#include "scene/conversions.h"

#include <charconv>

#include <locale.h>  // newlocale, uselocale

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessaro {

namespace {

// Number texts are read and written in the C locale whatever the process
// locale is: a window toolkit may set it from the environment (Qt does on
// Unix), and with a decimal comma strtod would stop at '.' and printf would
// write "0,25", so a typed data number would give another scene. The switch
// holds for the calling thread only, for the lifetime of this object.
class CNumbers {
public:
    CNumbers() : previous_(uselocale(CLocale())) {}
    ~CNumbers() { uselocale(previous_); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t CLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }
    locale_t previous_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Length of the longest numeric prefix of text starting at `start`, in the
// grammar  [sign] digits [. digits] [(e|E) [sign] digits]. Zero when there is
// no digit before the exponent.
std::size_t NumberLength(std::string_view text, std::size_t start) {
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    // An exponent counts only when at least one digit follows it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    return i - start;
}

double ParsePrefix(std::string_view text, std::size_t start, std::size_t length) {
    // strtod reads exactly this grammar in the C locale.
    const std::string number(text.substr(start, length));
    const CNumbers cNumbers;
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double ValueOfText(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    const std::size_t length = NumberLength(text, start);
    if (length == 0) return 0.0;
    return ParsePrefix(text, start, length);
}

double StrictValueOfText(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    const std::size_t length = NumberLength(text, start);
    std::size_t end = start + length;
    while (end < text.size() && IsBlank(text[end])) ++end;
    if (length == 0 || end != text.size())
        throw Failure("not a number: \"" + std::string(text) + "\"");
    return ParsePrefix(text, start, length);
}

std::string TextOfNumber(double x) {
    if (x == 0.0) return "0";  // also for -0
    // Number texts have no word for infinity; the first power of ten beyond
    // the largest double reads back as one.
    if (std::isinf(x)) return x > 0 ? "1E+309" : "-1E+309";
    const CNumbers cNumbers;
    char buffer[40];
    if (x == std::floor(x) && std::fabs(x) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", x);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.15G", x);
    // Within 5E-15 of the largest double, 15 digits round up past it and the
    // text would read back as infinity; 17 digits give the number exactly.
    if (std::isinf(std::strtod(buffer, nullptr))) std::snprintf(buffer, sizeof buffer, "%.17G", x);
    return buffer;
}

namespace {

template <class Number>
std::string Shortest(Number x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string ShortestText(double x) { return Shortest(x); }
std::string ShortestText(float x) { return Shortest(x); }

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80u) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80u, high = 0xBFu;  // range of the second byte
    if (lead >= 0xC2u && lead <= 0xDFu) length = 2;
    else if (lead == 0xE0u) { length = 3; low = 0xA0u; }
    else if (lead == 0xEDu) { length = 3; high = 0x9Fu; }
    else if (lead >= 0xE1u && lead <= 0xEFu) length = 3;
    else if (lead == 0xF0u) { length = 4; low = 0x90u; }
    else if (lead == 0xF4u) { length = 4; high = 0x8Fu; }
    else if (lead >= 0xF1u && lead <= 0xF3u) length = 4;
    else return 0;
    if (i + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0u) != 0x80u) return 0;
    return length;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char c) {
        static constexpr char hex[] = "0123456789ABCDEF";
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0xFu];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceLength(text, i);
        // C0 controls, DEL, the C1 controls U+0080..U+009F and bytes that are
        // not UTF-8 can all start a terminal's escape sequence.
        const bool control = c < 0x20u || c == 0x7Fu ||
                             (length == 2 && c == 0xC2u && static_cast<unsigned char>(text[i + 1]) < 0xA0u);
        if (length == 0 || control) {
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k)
                escape(static_cast<unsigned char>(text[i + k]));
            i += std::max<std::size_t>(length, 1);
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

void FailRounding(double x, int bits) {
    throw Failure((bits == 16 ? "value out of 16-bit range: " : "value out of range: ") + TextOfNumber(x));
}

}  // namespace tessaro
