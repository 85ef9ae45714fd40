// The render window's size: a fraction of the screen chosen by the size code.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaro {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
    friend std::ostream& operator<<(std::ostream& out, PixelSize s) {
        return out << s.width << 'x' << s.height;
    }
};

// The longest side of a picture: a side is a signed 16-bit number.
inline constexpr int MaxPictureSide = 32767;

// "WIDTHxHEIGHT", each side plain decimal digits from 1 to MaxPictureSide;
// nothing for any other text.
std::optional<PixelSize> ParseSize(std::string_view text);
// "640x360", as ParseSize reads it.
std::string SizeText(PixelSize size);

// Twips per pixel at 96 dots per inch.
constexpr float TwipsPerPixel = 15.0f;

// The client size of the borderless render window on a screen of `screen`
// pixels: 100 full screen, 99 two thirds, 97 a half, 95 a third, 93 a quarter,
// 90 a sixth. The fraction is taken of the screen size in twips, in single
// precision, and the result rounded to whole pixels (halves to even).
// Any other size code throws Failure: the window then keeps the size it had.
PixelSize RenderWindowSize(PixelSize screen, double sizeCode);

}  // namespace tessaro
