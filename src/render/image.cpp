#include "render/image.h"

#include <algorithm>

namespace tessaro {

Image::Image(int width, int height, std::uint32_t colour)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(std::make_shared<std::vector<std::uint32_t>>(Size(), colour)) {}

std::vector<std::uint32_t>& Image::Own() {
    if (!pixels_) pixels_ = std::make_shared<std::vector<std::uint32_t>>();
    else if (pixels_.use_count() > 1) pixels_ = std::make_shared<std::vector<std::uint32_t>>(*pixels_);
    return *pixels_;
}

const std::vector<std::uint32_t>& Image::Pixels() const {
    static const std::vector<std::uint32_t> none;
    return pixels_ ? *pixels_ : none;
}

bool operator==(const Image& a, const Image& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && (a.pixels_ == b.pixels_ || a.Pixels() == b.Pixels());
}

void Image::Fill(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), width_);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), height_);
    if (left >= right || top >= bottom) return;  // wholly outside
    if (left == 0 && top == 0 && right == width_ && bottom == height_ && pixels_.use_count() > 1) {
        // All of a shared picture: new pixels rather than a copy to overwrite.
        pixels_ = std::make_shared<std::vector<std::uint32_t>>(Size(), colour);
        return;
    }
    std::vector<std::uint32_t>& pixels = Own();
    for (int y = top; y < bottom; ++y)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(Offset(left, y)), right - left, colour);
}

void Image::Paint(int x, int y, int width, int height, const std::uint32_t* pixels, std::ptrdiff_t stride) {
    const int left = std::max(x, 0);
    const int right = std::min(x + width, width_);
    const int top = std::max(y, 0);
    const int bottom = std::min(y + height, height_);
    if (left >= right || top >= bottom) return;
    std::vector<std::uint32_t>& own = Own();
    for (int row = top; row < bottom; ++row) {
        const std::uint32_t* from = pixels + (row - y) * stride + (left - x);
        std::copy(from, from + (right - left), own.begin() + static_cast<std::ptrdiff_t>(Offset(left, row)));
    }
}

}  // namespace tessaro
