// UTF-8 text measured and wrapped in the columns of a terminal, where an
// East Asian wide character (kanji, kana, full-width forms) takes two
// columns: the help texts of both programs are wrapped with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro {

// The columns the programs' help texts are wrapped to: a terminal's usual
// width.
inline constexpr std::size_t TerminalColumns = 80;

// The columns `text` takes on a terminal: two for each East Asian wide or
// full-width character, none for a combining mark or a zero-width
// character, one for anything else (a byte that is not UTF-8 included).
std::size_t DisplayWidth(std::string_view text);

// `text` as lines of at most `columns` display columns: the first after
// `head`, which is padded with blanks to `indent` (a longer head takes a line
// of its own), the others indented by `indent` blanks. A line breaks at a
// blank, at a line feed in `text`, and between wide characters where a line
// may break in Japanese (never before 。、) or a small kana, never after
// 「 or (); a word longer than a line stays whole. Every line ends in a line
// feed.
std::string WrapColumns(std::string_view head, std::string_view text, std::size_t indent, std::size_t columns);

}  // namespace tessaro
