// A picture in memory: width x height packed colours (red + 256 * green +
// 65536 * blue), rows top to bottom.
//
// Copies share their pixels until one of them is written, so handing a
// picture on (a capture into the clipboard, the preview, the window's
// background, the library's recorder on its own thread) costs no copy of the
// pixels. Copies may live on different threads; each picture object itself
// belongs to one thread at a time. A picture of one colour
// throughout (a new or cleared one) holds a single row of it; its pixels are
// allocated when first written, so a picture that is cleared and then traced
// anew costs no buffer it never uses.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "render/colour.h"
#include "render/large_buffer.h"

namespace tessaro {

class Image {
public:
    Image() = default;
    Image(int width, int height, std::uint32_t colour = 0);
    Image(const Image& other) noexcept;
    Image(Image&& other) noexcept;
    Image& operator=(Image other) noexcept;
    ~Image();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    // Row y's Width() colours; valid until the picture is next changed.
    const std::uint32_t* Row(int y) const {
        return pixels_->buffer.Data() + static_cast<std::size_t>(y) * rowStride_;
    }
    void Set(int x, int y, std::uint32_t colour) { Own()[Offset(x, y)] = colour; }
    // The pixels to write, row y at Width() * y, made the picture's own
    // first. Several threads may write disjoint pixels through it once it is
    // returned, until the picture is next changed.
    std::uint32_t* WritablePixels() { return Own(); }
    // Fills the rectangle x1 <= x < x2, y1 <= y < y2, clipped to the picture.
    void Fill(int x1, int y1, int x2, int y2, std::uint32_t colour);
    // Copies a width x height block of colours to (x, y), clipped to the
    // picture: row j comes from pixels + j * stride; a stride of 0 repeats
    // one row.
    void Paint(int x, int y, int width, int height, const std::uint32_t* pixels, std::ptrdiff_t stride);

    friend bool operator==(const Image& a, const Image& b);

private:
    // Pixels and the number of pictures holding them. A picture writes in
    // place only when it alone holds them; it learns that with an acquiring
    // read of the count, which every other holder lowered with a releasing
    // one after its last read, so no read on another thread can overlap the
    // write.
    struct SharedPixels {
        explicit SharedPixels(std::size_t count) : buffer(count) {}
        ColourBuffer buffer;
        std::atomic<long> holders{1};
    };

    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    std::size_t Size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
    // Makes the picture one colour throughout.
    void Uniform(std::uint32_t colour);
    // Holds `pixels` in place of those held, letting those go.
    void Hold(SharedPixels* pixels) noexcept;
    // The pixels, each row in full, first copied when another picture
    // shares them.
    std::uint32_t* Own();

    int width_ = 0;
    int height_ = 0;
    // All rows, or only one (rowStride_ 0) while the picture is one colour.
    SharedPixels* pixels_ = nullptr;  // null while empty
    std::size_t rowStride_ = 0;
};

}  // namespace tessaro
