/*
 * Maps a quality step to a walk layout, numbers the steps of one block row, and walks a picture
 * one step at a time. RowPoints turns a yield point into counts of traced units and painted pieces
 * without replaying the walk. WalkPicture drives the same order through WalkSteps callbacks.
 */
#include "render/pixel_walk.h"

#include <array>

#include "scene/conversions.h"

namespace tessaro {

WalkLayout LayoutFor(int width, int height, int qualityStep) {
    if (qualityStep < 1) throw Failure("quality step must be at least 1");
    const bool fine = qualityStep == 1;
    // Quality 1 gives fine mode with 4-pixel tiles; quality 3 gives step 3 in block mode.
    return {width, height, fine ? 4 : qualityStep, fine};
}

RowPoints::RowPoints(const WalkLayout& layout) : fine(layout.fine) {
    // A step below 1, as in a default WalkLayout, leaves every count zero.
    if (layout.step < 1) return;
    // Both limits are inclusive: W = 10 and s = 4 give 3 blocks, at x = 0, 4 and 8.
    blocks = layout.width / layout.step + 1;
    rows = layout.height / layout.step + 1;
    units = fine ? 4 * blocks : blocks;
    points = PointsPerBlock() * blocks;
}

int RowPoints::TracedBefore(int k) const {
    const int b = k / PointsPerBlock();
    const int j = k % PointsPerBlock();
    if (!fine) return b + j;
    // Before paint point 17b + 1 + 4sy + i, the row sy is traced. For example, j = 5 is sy = 1, so
    // 4b + 2 units are traced.
    return j == 0 ? 4 * b : 4 * b + (j - 1) / 4 + 1;
}

int RowPoints::PaintedBefore(int k) const {
    const int b = k / PointsPerBlock();
    const int j = k % PointsPerBlock();
    if (!fine) return b;
    // For example, j = 5 gives 16b + 4 painted pieces.
    return j == 0 ? 16 * b : 16 * b + j - 1;
}

int RowPoints::Reach(int traced) const {
    if (traced >= units) return points;
    // With t pixels traced, the walk reaches the start of block t, which is point 2t.
    if (!fine) return 2 * traced;
    // Row m - 1 of tile b is traced: its four paint points are reached.
    const int b = traced / 4;
    const int m = traced % 4;
    // For example, traced = 6 gives b = 1 and m = 2, so 25: the last paint point of row 1 of tile
    // 1.
    return 17 * b + 4 * m;
}

int RowPoints::NextBlockStart(int k) const {
    const int next = (k / PointsPerBlock() + 1) * PointsPerBlock();
    // The last block has no next start, so this clamps to the row's end.
    return next < points ? next : points;
}

bool WalkPicture(const WalkLayout& layout, WalkSteps& steps) {
    const int s = layout.step;
    for (int y = 0; y <= layout.height; y += s) {
        if (!steps.BeginRow(y)) return false;
        for (int x = 0; x <= layout.width; x += s) {
            if (!steps.BeginBlock(x, y)) return false;
            if (!layout.fine) {
                const Rgb colour = steps.Trace(x, y);
                steps.BeforePaint();
                steps.FillBox(x, y, x + s, y + s, PackRgb(colour));
                continue;
            }
            for (int sy = 0; sy < 4; ++sy) {
                std::array<Rgb, 4> row;
                for (int sx = 0; sx < 4; ++sx) row[static_cast<std::size_t>(sx)] = steps.Trace(x + sx, y + sy);
                // All four pixels of the row are traced before any of them is painted.
                for (int i = 0; i < 4; ++i) {
                    steps.BeforePaint();
                    steps.SetPixel(x + i, y + sy, PackRgb(row[static_cast<std::size_t>(i)]));
                }
            }
        }
    }
    return true;
}

}  // namespace tessaro
