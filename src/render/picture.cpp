#include "render/picture.h"

#include <algorithm>
#include <cstddef>

#include "tracer/prepared_scene.h"

namespace tessaro {

namespace {

// Every pixel (fine mode) or every block in the colour trace(x, y) gives.
template <typename Trace>
Image Render(const WalkLayout& layout, int threads, Trace&& trace, const std::function<void()>& rowDone = {}) {
    Image image(layout.width, layout.height);
    if (image.Empty()) return image;
    // Allocated here, before the threads write their rows into it.
    std::uint32_t* const pixels = image.WritablePixels();
    const auto width = static_cast<std::size_t>(layout.width);
    if (layout.fine) {
        ForEachRow(layout.height, threads, [&](int y) {
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < layout.width; ++x) row[x] = PackRgb(trace(x, y));
            if (rowDone) rowDone();
        });
        return image;
    }
    // One trace per block; a block row's threads write disjoint pixel rows.
    const int s = layout.step;
    const int blockRows = (layout.height + s - 1) / s;
    ForEachRow(blockRows, threads, [&](int row) {
        const int y = row * s;
        const int bottom = std::min(y + s, layout.height);
        for (int x = 0; x < layout.width; x += s) {
            const std::uint32_t colour = PackRgb(trace(x, y));
            const int right = std::min(x + s, layout.width);
            for (int py = y; py < bottom; ++py)
                std::fill(pixels + static_cast<std::size_t>(py) * width + x,
                          pixels + static_cast<std::size_t>(py) * width + right, colour);
        }
        if (rowDone) rowDone();
    });
    return image;
}

}  // namespace

Image RenderPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                    const WalkLayout& layout, int threads) {
    return Render(layout, threads, [&](int x, int y) {
        return TracePixel(scene, view, switches, x, y, layout.width, layout.height);
    });
}

Image RenderSampledPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                           const WalkLayout& layout, int samples, int threads,
                           const std::function<void()>& rowDone) {
    const PreparedScene prepared(scene, view, switches, layout.width, layout.height);
    return Render(layout, threads, [&](int x, int y) { return prepared.TracePixel(x, y, samples); }, rowDone);
}

}  // namespace tessaro
