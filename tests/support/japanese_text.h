// Whether a UTF-8 text holds a Japanese character: kana, kanji, half-width
// katakana, or the ideographic and full-width punctuation Japanese texts
// use. What an English text must never show.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaro::test {

inline bool IsJapanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) ||  // ideographic punctuation, hiragana, katakana
           (c >= 0x31F0 && c <= 0x31FF) ||  // katakana phonetic extensions
           (c >= 0x3400 && c <= 0x4DBF) ||  // kanji, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // kanji
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility kanji
           (c >= 0xFF01 && c <= 0xFF60) ||  // full-width forms
           (c >= 0xFF61 && c <= 0xFF9F);    // half-width katakana
}

// The first Japanese character of `utf8`, or 0. Bytes that do not decode
// are taken one by one and are not Japanese.
inline char32_t FirstJapanese(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<std::uint8_t>(utf8[i]);
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        if (i + static_cast<std::size_t>(length) > utf8.size()) return 0;
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        if (IsJapanese(c)) return c;
        i += static_cast<std::size_t>(length);
    }
    return 0;
}

}  // namespace tessaro::test
