/*
 * Turns the render window's fractional client size into the picture's whole-pixel size.
 */
#include "render/platform.h"

#include "scene/conversions.h"

namespace tessaro {

PixelSize PictureSizeOf(const RenderWindow& window) {
    return {RoundToInt16(window.ClientWidth()), RoundToInt16(window.ClientHeight())};
}

}  // namespace tessaro
