// Fuzzes the reading and writing of numbers, and the texts made from typed
// data numbers: nothing may crash, and these must hold for any text:
//  - TextOfNumber(ValueOfText(t)) reads back as a number of the same kind
//    (finite or infinite, same sign) within the 15 digits it keeps;
//  - StrictValueOfText either refuses the text or agrees with ValueOfText;
//  - the same data number text always reseeds to the same sequence;
//  - PrintableText leaves no control character and only UTF-8;
//  - SafeNamePart never leaves the folder and always fits a name.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/desktop_save.h"
#include "require.h"
#include "scene/conversions.h"
#include "scene/data_number.h"
#include "scene/random_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessaro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double value = ValueOfText(text);
    Require(!std::isnan(value), "ValueOfText gives no NaN");
    const double back = ValueOfText(TextOfNumber(value));
    Require(std::isinf(back) == std::isinf(value), "finite stays finite, infinite stays infinite");
    Require(std::signbit(back) == std::signbit(value) || value == 0, "the sign survives");
    if (std::isinf(value)) Require(back == value, "an infinity reads back as itself");
    else Require(std::fabs(back - value) <= std::fabs(value) * 1e-14 + 1e-320, "15 digits are kept");

    try {
        const double strict = StrictValueOfText(text);
        Require(strict == value, "a whole number reads as its prefix does");
    } catch (const Failure&) {
    }

    RandomSource first, second;
    second.NextRandom(1);
    ReseedFromDataNumber(first, text);
    ReseedFromDataNumber(second, text);
    if (value != 0) Require(first.NextRandom(1) == second.NextRandom(1), "the same text, the same sequence");

    const std::string printable = PrintableText(text);
    for (std::size_t i = 0; i < printable.size();) {
        const auto c = static_cast<unsigned char>(printable[i]);
        Require(c >= 0x20 && c != 0x7F, "no C0 control character or DEL");
        const std::size_t length = Utf8SequenceLength(printable, i);
        Require(length > 0, "only UTF-8");
        Require(!(length == 2 && c == 0xC2 && static_cast<unsigned char>(printable[i + 1]) < 0xA0),
                "no C1 control character");
        i += length;
    }

    const std::string name = SafeNamePart(text);
    Require(name.find('/') == std::string::npos && name.find("..") == std::string::npos, "the name stays put");
    Require(name.size() <= MaxNamePartBytes, "the name fits");
    return 0;
}
