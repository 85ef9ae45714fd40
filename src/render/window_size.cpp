#include "render/window_size.h"

#include "scene/conversions.h"

namespace tessaro {

namespace {

// One side of the window in twips; false for a size code outside the table.
bool ScaleTwips(float& twips, double sizeCode) {
    if (sizeCode == 100) return true;
    if (sizeCode == 99) { twips = twips / 3.0f * 2.0f; return true; }
    if (sizeCode == 97) { twips = twips / 2.0f; return true; }
    if (sizeCode == 95) { twips = twips / 3.0f; return true; }
    if (sizeCode == 93) { twips = twips / 4.0f; return true; }
    if (sizeCode == 90) { twips = twips / 6.0f; return true; }
    return false;
}

}  // namespace

PixelSize RenderWindowSize(PixelSize screen, double sizeCode) {
    float height = static_cast<float>(screen.height) * TwipsPerPixel;
    float width = static_cast<float>(screen.width) * TwipsPerPixel;
    if (!ScaleTwips(height, sizeCode) || !ScaleTwips(width, sizeCode))
        throw Failure("size code " + TextOfNumber(sizeCode) + " selects no window size");
    // The window is borderless: its outer size is its client size.
    return {RoundToInt16(width / TwipsPerPixel), RoundToInt16(height / TwipsPerPixel)};
}

}  // namespace tessaro
