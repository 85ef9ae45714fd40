#include "scene/text_columns.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Two columns for a wide or full-width character, none for a combining
// mark, one for the rest: half-width kana, the symbols whose width depends
// on the terminal, a byte that is not UTF-8.
TEST(TextColumns, MeasuresDisplayWidth) {
    const struct {
        std::string_view text;
        std::size_t width;
    } cases[] = {
        {"", 0},
        {"--lang <ja|en>", 14},
        {"日本語", 6},
        {"オプション:", 11},
        {"ｱｲｳ", 3},
        {"ＡＢ", 4},
        {"e\u0301", 1},
        {"が", 2},
        {"か\u3099", 2},
        {"▽―", 2},
        {"\xff", 1},
        {"😀", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

// Lines break at blanks and between wide characters, never before 。 or )
// nor after (, and a head longer than the indent stands on a line of its
// own; no line ends in a blank.
TEST(TextColumns, WrapsToColumns) {
    const struct {
        std::string_view name, head, text;
        std::size_t indent, columns;
        std::string_view wrapped;
    } cases[] = {
        {"at blanks", "  -a", "one two three four", 6, 16, "  -a  one two\n      three four\n"},
        {"a long head", "  --long-option", "x", 6, 20, "  --long-option\n      x\n"},
        {"between kana", "", "あいうえおかきくけこ", 0, 8, "あいうえ\nおかきく\nけこ\n"},
        {"not before 。", "", "あいう。えお", 0, 6, "あい\nう。え\nお\n"},
        {"not inside brackets", "", "ab (日本語) cd", 0, 8, "ab (日本\n語) cd\n"},
        {"kana after a blank", "", "Tessaro は小さな", 0, 10, "Tessaro は\n小さな\n"},
        {"line feeds and a long word", "", "abcdefghij k\nl", 0, 5, "abcdefghij\nk\nl\n"},
        {"a blank line", "", "a\n\nb", 2, 10, "  a\n\n  b\n"},
        {"nothing after the head", "  -h", "", 6, 80, "  -h\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapColumns(c.head, c.text, c.indent, c.columns), c.wrapped) << c.name;
}

}  // namespace
}  // namespace tessaro::test
