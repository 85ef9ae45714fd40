#include "render/image.h"

#include <algorithm>

namespace tessaro {

Image::Image(int width, int height, std::uint32_t colour) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    if (!Empty()) Uniform(colour);
}

void Image::Uniform(std::uint32_t colour) {
    pixels_ = std::make_shared<ColourBuffer>(static_cast<std::size_t>(width_));
    std::fill_n(pixels_->Data(), width_, colour);
    rowStride_ = 0;
}

std::uint32_t* Image::Own() {
    if (pixels_ && rowStride_ != 0 && pixels_.use_count() == 1) return pixels_->Data();
    // First written, or shared: every row in a buffer of its own.
    auto own = std::make_shared<ColourBuffer>(Size());
    if (pixels_) {
        for (int y = 0; y < height_; ++y) std::copy_n(Row(y), width_, own->Data() + Offset(0, y));
    }
    pixels_ = std::move(own);
    rowStride_ = static_cast<std::size_t>(width_);
    return pixels_->Data();
}

bool operator==(const Image& a, const Image& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    if (a.pixels_ == b.pixels_) return true;
    for (int y = 0; y < a.height_; ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.width_, b.Row(y))) return false;
    return true;
}

void Image::Fill(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), width_);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), height_);
    if (left >= right || top >= bottom) return;  // wholly outside
    if (left == 0 && top == 0 && right == width_ && bottom == height_) {
        // All of the picture: one row of the colour, whatever it held.
        Uniform(colour);
        return;
    }
    std::uint32_t* pixels = Own();
    for (int y = top; y < bottom; ++y) std::fill_n(pixels + Offset(left, y), right - left, colour);
}

void Image::Paint(int x, int y, int width, int height, const std::uint32_t* pixels, std::ptrdiff_t stride) {
    const int left = std::max(x, 0);
    const int right = std::min(x + width, width_);
    const int top = std::max(y, 0);
    const int bottom = std::min(y + height, height_);
    if (left >= right || top >= bottom) return;
    std::uint32_t* own = Own();
    for (int row = top; row < bottom; ++row) {
        const std::uint32_t* from = pixels + (row - y) * stride + (left - x);
        std::copy(from, from + (right - left), own + Offset(left, row));
    }
}

}  // namespace tessaro
