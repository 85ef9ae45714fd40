// The small pictures the library shows of the pictures it keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "render/image.h"

namespace tessaro {

// The longest side of a thumbnail, in pixels.
inline constexpr int ThumbnailSide = 256;

// The picture averaged over square boxes so that its longer side is at most
// ThumbnailSide pixels; an empty picture gives an empty one.
Image Thumbnail(const Image& picture);
// The same as a PNG file; empty for an empty picture.
std::vector<std::uint8_t> ThumbnailPng(const Image& picture);

}  // namespace tessaro
