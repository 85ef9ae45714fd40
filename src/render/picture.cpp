#include "render/picture.h"

#include <thread>

namespace tessaro {

int DefaultThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

Image RenderPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                    const WalkLayout& layout, int threads) {
    Image image(layout.width, layout.height);
    if (image.Empty()) return image;
    if (layout.fine) {
        ForEachRow(layout.height, threads, [&](int y) {
            for (int x = 0; x < layout.width; ++x)
                image.Set(x, y, PackRgb(TracePixel(scene, view, switches, x, y, layout.width, layout.height)));
        });
        return image;
    }
    // One trace per block; a block row's threads write disjoint pixel rows.
    const int s = layout.step;
    const int blockRows = (layout.height + s - 1) / s;
    ForEachRow(blockRows, threads, [&](int row) {
        const int y = row * s;
        for (int x = 0; x < layout.width; x += s) {
            const Rgb colour = TracePixel(scene, view, switches, x, y, layout.width, layout.height);
            image.Fill(x, y, x + s, y + s, PackRgb(colour));
        }
    });
    return image;
}

}  // namespace tessaro
