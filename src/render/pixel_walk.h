// The order in which a picture is traced and painted.
//
// Block rows y = 0, s, 2s, ... while y <= H; in each, blocks x = 0, s, ...
// while x <= W (both limits inclusive, so the last blocks may reach past the
// edge and are clipped).
//  - Block mode (quality 2 and coarser, s = quality): the block's top-left
//    pixel is traced and the whole s x s block is filled with its colour.
//  - Fine mode (quality 1, s = 4): each 4 x 4 tile is traced row by row,
//    four pixels at a time, and each row of four is painted as soon as it
//    is traced.
#pragma once

#include <cstdint>

#include "scene/conversions.h"
#include "tracer/tracer.h"

namespace tessaro {

struct WalkLayout {
    int width = 0;   // W, the client width in pixels
    int height = 0;  // H
    int step = 0;    // s: block edge in pixels
    bool fine = false;
};

// The layout for a quality step: quality 1 walks 4 x 4 tiles in fine mode.
WalkLayout LayoutFor(int width, int height, int qualityStep);

// What the walk asks of its caller at each point of the picture.
class WalkSteps {
public:
    virtual ~WalkSteps() = default;
    // At the start of block row y; false stops the walk there.
    virtual bool BeginRow(int y) = 0;
    // Before each block; false stops the walk there.
    virtual bool BeginBlock(int x, int y) = 0;
    virtual Rgb Trace(int px, int py) = 0;
    // Before each painted block (block mode) or pixel (fine mode).
    virtual void BeforePaint() {}
    // Fills x1 <= x < x2, y1 <= y < y2, clipped to the surface.
    virtual void FillBox(int x1, int y1, int x2, int y2, std::uint32_t colour) = 0;
    virtual void SetPixel(int x, int y, std::uint32_t colour) = 0;
};

// Walks the whole picture; true when it reached the end, false when a step
// stopped it.
bool WalkPicture(const WalkLayout& layout, WalkSteps& steps);

inline std::uint32_t PackRgb(Rgb c) { return PackColour(c.red, c.green, c.blue); }

}  // namespace tessaro
