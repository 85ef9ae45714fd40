/*
 * Keeps a picture's colours in a buffer with a count of holders, which copies share and which is
 * duplicated only when a shared or one-colour picture is written. A one-colour picture holds a
 * single row with rowStride_ 0, so Row(y) returns that row for every y. Own expands that row, or
 * copies a shared buffer, into full rows before any write. Hold lets a buffer go and deletes it
 * when no holder is left.
 */
#include "render/image.h"

#include <algorithm>
#include <utility>

namespace tessaro {

// Negative sizes become 0; an empty picture holds no pixels, so pixels_ stays null.
Image::Image(int width, int height, std::uint32_t colour) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    if (!Empty()) Uniform(colour);
}

Image::Image(const Image& other) noexcept
    : width_(other.width_), height_(other.height_), pixels_(other.pixels_), rowStride_(other.rowStride_) {
    // Only a holder adds holders, so the count cannot reach 0 meanwhile.
    if (pixels_) pixels_->holders.fetch_add(1, std::memory_order_relaxed);
}

Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      pixels_(std::exchange(other.pixels_, nullptr)), rowStride_(std::exchange(other.rowStride_, 0)) {}

// The argument is taken by value, so copy and move assignment both swap in its pixels, and the old
// ones are let go when `other` is destroyed.
Image& Image::operator=(Image other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(pixels_, other.pixels_);
    std::swap(rowStride_, other.rowStride_);
    return *this;
}

Image::~Image() { Hold(nullptr); }

void Image::Hold(SharedPixels* pixels) noexcept {
    // The last holder to let go frees them, after every other holder's reads.
    if (pixels_ && pixels_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete pixels_;
    pixels_ = pixels;
}

void Image::Uniform(std::uint32_t colour) {
    auto* row = new SharedPixels(static_cast<std::size_t>(width_));
    std::fill_n(row->buffer.Data(), width_, colour);
    Hold(row);
    rowStride_ = 0;
}

std::uint32_t* Image::Own() {
    // A one-row buffer is never written in place, even when this picture alone holds it, since not
    // all of its rows are there.
    if (pixels_ && rowStride_ != 0 && pixels_->holders.load(std::memory_order_acquire) == 1)
        return pixels_->buffer.Data();
    // First written, or shared: every row in a buffer of its own.
    auto* own = new SharedPixels(Size());
    if (pixels_) {
        // Row(y) repeats the single row when rowStride_ is 0, so a 3 x 2 one-colour picture
        // becomes six copied colours.
        for (int y = 0; y < height_; ++y) std::copy_n(Row(y), width_, own->buffer.Data() + Offset(0, y));
    }
    Hold(own);
    rowStride_ = static_cast<std::size_t>(width_);
    return pixels_->buffer.Data();
}

bool operator==(const Image& a, const Image& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    // Both pictures hold the same pixels, or both are empty, so no rows need comparing.
    if (a.pixels_ == b.pixels_) return true;
    for (int y = 0; y < a.height_; ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.width_, b.Row(y))) return false;
    return true;
}

void Image::Fill(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    // Corners may come in any order: Fill(5, 5, -2, 1) on a 4 x 4 picture clips to 0 <= x < 4, 1
    // <= y < 4.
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
        // The source offset follows the clipping: painting at x = -2 starts at the block's third
        // column.
        const std::uint32_t* from = pixels + (row - y) * stride + (left - x);
        std::copy(from, from + (right - left), own + Offset(left, row));
    }
}

}  // namespace tessaro
