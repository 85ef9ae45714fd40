/*
 * Shrinks a picture by averaging each colour channel over square boxes, one output pixel per box,
 * and can also encode the result as PNG.
 */
#include "render/thumbnail.h"

#include <algorithm>

#include "render/picture_file.h"

namespace tessaro {

Image Thumbnail(const Image& picture) {
    if (picture.Empty()) return {};
    const int longer = std::max(picture.Width(), picture.Height());
    // The box side is the longer side divided by ThumbnailSide, rounded up: a 1000x600 picture
    // gives box 4 and a 250x150 thumbnail.
    const int box = (longer + ThumbnailSide - 1) / ThumbnailSide;
    const int width = std::max(1, picture.Width() / box);
    // Floor division leaves out the columns and rows past width * box. A side shorter than the box
    // still gets one pixel, and the mins below clip that box to the picture.
    const int height = std::max(1, picture.Height() / box);
    Image thumbnail(width, height);
    std::uint32_t* out = thumbnail.WritablePixels();
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
    for (int ty = 0; ty < height; ++ty) {
        // The sums restart for each row of boxes, and rows counts the picture rows that this row
        // of boxes covered.
        std::fill(sums.begin(), sums.end(), 0);
        int rows = 0;
        for (int y = ty * box; y < std::min(picture.Height(), (ty + 1) * box); ++y, ++rows) {
            const std::uint32_t* row = picture.Row(y);
            for (int tx = 0; tx < width; ++tx) {
                std::uint32_t* sum = sums.data() + 3 * static_cast<std::size_t>(tx);
                for (int x = tx * box; x < std::min(picture.Width(), (tx + 1) * box); ++x) {
                    const std::uint32_t c = row[x];
                    sum[0] += c & 0xff;
                    sum[1] += (c >> 8) & 0xff;
                    sum[2] += (c >> 16) & 0xff;
                }
            }
        }
        for (int tx = 0; tx < width; ++tx) {
            const int columns = std::min(picture.Width(), (tx + 1) * box) - tx * box;
            const std::uint32_t n = static_cast<std::uint32_t>(rows * columns);
            // Rounds half up: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
            auto mean = [n](std::uint32_t sum) { return (sum + n / 2) / n; };
            const std::uint32_t* sum = sums.data() + 3 * static_cast<std::size_t>(tx);
            out[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) + static_cast<std::size_t>(tx)] =
                mean(sum[0]) | mean(sum[1]) << 8 | mean(sum[2]) << 16;
        }
    }
    return thumbnail;
}

std::vector<std::uint8_t> ThumbnailPng(const Image& picture) {
    if (picture.Empty()) return {};
    return EncodePng(Thumbnail(picture));
}

}  // namespace tessaro
