/*
 * Keeps an in-memory screen image, and a kept copy of it, in step with the window calls. Resizing,
 * clearing, painting and setting a background change the screen, and they change the kept image
 * the same way while keeping is on. Printed lines are stored with their positions instead of being
 * drawn. FixSize pins the client size so that later Resize calls change nothing.
 */
#include "program/memory_platform.h"

#include <cmath>

#include "render/colour.h"
#include "scene/conversions.h"

namespace tessaro {

void MemoryRenderWindow::FixSize(PixelSize size) {
    // The old fixed size is dropped first, or Resize would return at once and the new size would
    // never be taken.
    fixedSize_.reset();
    Resize(size);
    // From here on Resize returns early: after FixSize({800, 600}), a Resize({1024, 768}) leaves
    // the window at 800x600.
    fixedSize_ = size;
}

void MemoryRenderWindow::Resize(PixelSize clientSize) {
    // An unchanged size returns before the screen is rebuilt, so what was drawn stays.
    if (fixedSize_ || clientSize == size_) return;
    size_ = clientSize;
    screen_ = Image(size_.width, size_.height, Colour::DarkBlue);
    kept_ = screen_;
}

void MemoryRenderWindow::ClearSurface() {
    if (background_) screen_ = *background_;
    else screen_.Fill(0, 0, size_.width, size_.height, Colour::DarkBlue);
    // Cleared alike, the kept image shares the screen's pixels.
    if (keepImage_) kept_ = screen_;
    textX_ = textY_ = 0;
}

void MemoryRenderWindow::PaintPixels(int x, int y, int width, int height, const std::uint32_t* pixels,
                                     std::ptrdiff_t stride) {
    screen_.Paint(x, y, width, height, pixels, stride);
    if (keepImage_) kept_.Paint(x, y, width, height, pixels, stride);
}

void MemoryRenderWindow::PrintLine(std::string_view text) {
    // The line is stored at the current text position; the position then moves to the left edge of
    // the next line.
    printed_.push_back({textX_, textY_, std::string(text)});
    textX_ = 0;
    // A line is about the font's height: points at 96 dots per inch.
    textY_ += std::ceil(static_cast<double>(fontPoints_) * 96.0 / 72.0);
}

void MemoryRenderWindow::SetBackground(const Image* picture) {
    if (!picture) {
        background_.reset();
        return;
    }
    background_ = *picture;
    screen_ = *picture;
    if (keepImage_) kept_ = *picture;
}

}  // namespace tessaro
