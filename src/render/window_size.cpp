/*
 * Reads and writes sizes as WIDTHxHEIGHT text, and turns a screen size and a size code into the
 * render window's client size.
 */
#include "render/window_size.h"

#include <charconv>

#include "scene/conversions.h"

namespace tessaro {

namespace {

// One side of the window in twips; false for a size code outside the table.
bool ScaleTwips(float& twips, double sizeCode) {
    // The code is compared exactly, so a code such as 98 or 99.5 selects no size.
    if (sizeCode == 100) return true;
    if (sizeCode == 99) { twips = twips / 3.0f * 2.0f; return true; }
    if (sizeCode == 97) { twips = twips / 2.0f; return true; }
    if (sizeCode == 95) { twips = twips / 3.0f; return true; }
    if (sizeCode == 93) { twips = twips / 4.0f; return true; }
    if (sizeCode == 90) { twips = twips / 6.0f; return true; }
    return false;
}

// A side: plain decimal digits, 1 to MaxPictureSide.
std::optional<int> ParseSide(std::string_view text) {
    int side = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, side);
    // from_chars accepts a leading minus, which the range check then refuses; a plus sign, a blank
    // or an empty side fails to parse.
    if (error != std::errc() || stop != end || side < 1 || side > MaxPictureSide) return std::nullopt;
    return side;
}

}  // namespace

std::optional<PixelSize> ParseSize(std::string_view text) {
    // The first x splits the two sides, so "1x2x3" fails because "2x3" is not a number.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = ParseSide(text.substr(0, x));
    const std::optional<int> height = ParseSide(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return PixelSize{*width, *height};
}

std::string SizeText(PixelSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

PixelSize RenderWindowSize(PixelSize screen, double sizeCode) {
    // Example: a 1920x1080 screen with code 99 gives 28800 / 3 * 2 = 19200 and 16200 / 3 * 2 =
    // 10800 twips, which is 1280x720 pixels.
    float height = static_cast<float>(screen.height) * TwipsPerPixel;
    float width = static_cast<float>(screen.width) * TwipsPerPixel;
    // The height is scaled first, and an unknown code throws before any size is returned.
    if (!ScaleTwips(height, sizeCode) || !ScaleTwips(width, sizeCode))
        throw Failure("size code " + TextOfNumber(sizeCode) + " selects no window size");
    // The window is borderless: its outer size is its client size.
    return {RoundToInt16(width / TwipsPerPixel), RoundToInt16(height / TwipsPerPixel)};
}

}  // namespace tessaro
