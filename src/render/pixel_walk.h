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

#include "render/colour.h"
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

// The steps of one block row of the walk, numbered, so that a walk can tell
// what lies before any of them without taking them one by one.
//  - Yield points after the row's own first yield: block mode 2b at the start
//    of block b and 2b + 1 before its box is painted; fine mode 17b at the
//    start of tile b and 17b + 1 + 4 sy + i before pixel i of its row sy is
//    painted. Point `points` is the row's end.
//  - Traced units, in walk order: the pixel of block b (block mode), or row
//    sy of tile b, four pixels (fine mode: unit 4b + sy).
//  - Painted pieces, in walk order: block b, or pixel i of row sy of tile b
//    (fine mode: piece 16b + 4 sy + i).
struct RowPoints {
    explicit RowPoints(const WalkLayout& layout);

    int blocks = 0;  // blocks of a row: x = 0, s, ... while x <= W
    int units = 0;   // traced units of a row
    int points = 0;  // yield points of a row after its first
    int rows = 0;    // block rows: y = 0, s, ... while y <= H
    bool fine = false;

    // Units traced before point k, and pieces painted before it.
    int TracedBefore(int k) const;
    int PaintedBefore(int k) const;
    // The furthest point the walk reaches with the first `traced` units.
    int Reach(int traced) const;
    bool BlockStart(int k) const { return k % PointsPerBlock() == 0; }
    // The first block start after point k, or the row's end.
    int NextBlockStart(int k) const;

private:
    int PointsPerBlock() const { return fine ? 17 : 2; }
};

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

// Walks the whole picture one step at a time; true when it reached the end,
// false when a step stopped it. The render job takes the same steps in bulk
// (RowPoints numbers them), and its tests hold its pictures against this
// plain walk's.
bool WalkPicture(const WalkLayout& layout, WalkSteps& steps);

inline std::uint32_t PackRgb(Rgb c) { return PackColour(c.red, c.green, c.blue); }

}  // namespace tessaro
