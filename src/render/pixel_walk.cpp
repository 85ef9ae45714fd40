#include "render/pixel_walk.h"

#include <array>

#include "scene/conversions.h"

namespace tessaro {

WalkLayout LayoutFor(int width, int height, int qualityStep) {
    if (qualityStep < 1) throw Failure("quality step must be at least 1");
    const bool fine = qualityStep == 1;
    return {width, height, fine ? 4 : qualityStep, fine};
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
                for (int sx = 0; sx < 4; ++sx) row[sx] = steps.Trace(x + sx, y + sy);
                for (int i = 0; i < 4; ++i) {
                    steps.BeforePaint();
                    steps.SetPixel(x + i, y + sy, PackRgb(row[i]));
                }
            }
        }
    }
    return true;
}

}  // namespace tessaro
