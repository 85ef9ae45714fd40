#include "scene/text_columns.h"

#include "scene/conversions.h"

namespace tessaro {

namespace {

// The code point of the well-formed sequence of `length` bytes at text[i].
char32_t CodePoint(std::string_view text, std::size_t i, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
    if (length == 1) return byte(0);
    char32_t c = byte(0) & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3Fu);
    return c;
}

// A code point and where it lies in the text; a byte that is not UTF-8 is
// one of its own (code point U+FFFD, one column).
struct Unit {
    char32_t c;
    std::size_t start;
    std::size_t length;
};

Unit UnitAt(std::string_view text, std::size_t i) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return {U'\uFFFD', i, 1};
    return {CodePoint(text, i, length), i, length};
}

// East Asian Wide and Fullwidth: the Hangul jamo, the CJK blocks from the
// radicals to the Yi syllables, Hangul syllables, compatibility ideographs,
// the vertical and small forms, the full-width forms, the emoji of the
// pictograph blocks, and the supplementary ideographic planes.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || c == 0x2329 || c == 0x232A || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) ||
           (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x2FFFD) ||
           (c >= 0x30000 && c <= 0x3FFFD);
}

// Combining marks, zero-width spaces and joiners, the kana voicing marks
// and the variation selectors.
bool IsZeroWidth(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x20D0 && c <= 0x20FF) || c == 0x3099 || c == 0x309A || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0xFEFF;
}

std::size_t Width(char32_t c) { return IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1; }

// What a Japanese line may not start with, and may not end with.
constexpr std::u32string_view NoLineStart =
    U")]},.:;!?%、。，．・：；？！ー）」』】〕〉》〟’”％ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ々ゝゞヽヾ〜";
constexpr std::u32string_view NoLineEnd = U"([{（「『【〔〈《〝‘“";

// Whether a line may break between `before` and `after`, which no blank
// parts: only next to a wide character.
bool MayBreakBetween(char32_t before, char32_t after) {
    return (IsWide(before) || IsWide(after)) && NoLineStart.find(after) == std::u32string_view::npos &&
           NoLineEnd.find(before) == std::u32string_view::npos;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Unit unit = UnitAt(text, i);
        width += Width(unit.c);
        i += unit.length;
    }
    return width;
}

std::string WrapColumns(std::string_view head, std::string_view text, std::size_t indent, std::size_t columns) {
    const std::string margin(indent, ' ');
    std::string out;
    // What goes before the first piece of a line: the head padded to the
    // indent, then the margin. Written only with a piece, so that no line
    // ends in blanks.
    std::string lineStart(head);
    if (const std::size_t headWidth = DisplayWidth(head); !head.empty() && headWidth + 1 > indent)
        lineStart = std::string(head) + "\n" + margin;
    else lineStart.append(indent - headWidth, ' ');
    bool firstLine = true;
    std::size_t column = indent;
    bool lineEmpty = true;
    auto newLine = [&] {
        if (lineEmpty && firstLine) out += head;  // a head with nothing after it stands alone
        out += '\n';
        lineStart = margin;
        firstLine = false;
        column = indent;
        lineEmpty = true;
    };
    // One piece that no line may break, after a blank or not.
    auto place = [&](std::string_view piece, bool afterBlank) {
        const std::size_t width = DisplayWidth(piece);
        std::size_t gap = !lineEmpty && afterBlank ? 1 : 0;
        if (!lineEmpty && column + gap + width > columns) {
            newLine();
            gap = 0;
        }
        if (lineEmpty) out += lineStart;
        out.append(gap, ' ');
        out += piece;
        column += gap + width;
        lineEmpty = false;
    };

    std::size_t pieceStart = 0;
    bool afterBlank = false;  // whether a blank comes before the piece at pieceStart
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Unit unit = UnitAt(text, i);
        if (unit.c == U' ' || unit.c == U'\n') {
            if (i > pieceStart) place(text.substr(pieceStart, i - pieceStart), afterBlank);
            afterBlank = unit.c == U' ';
            if (unit.c == U'\n') newLine();
            pieceStart = i + 1;
        } else if (i > pieceStart && MayBreakBetween(previous, unit.c)) {
            place(text.substr(pieceStart, i - pieceStart), afterBlank);
            afterBlank = false;
            pieceStart = i;
        }
        previous = unit.c;
        i += unit.length;
    }
    if (pieceStart < text.size()) place(text.substr(pieceStart), afterBlank);
    if (lineEmpty && firstLine) out += head;
    return out + "\n";
}

}  // namespace tessaro
