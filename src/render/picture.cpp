#include "render/picture.h"

#include "tracer/prepared_scene.h"

namespace tessaro {

namespace {

// Every pixel (fine mode) or every block in the colour trace(x, y) gives.
template <typename Trace>
Image Render(const WalkLayout& layout, int threads, Trace&& trace) {
    Image image(layout.width, layout.height);
    if (image.Empty()) return image;
    if (layout.fine) {
        ForEachRow(layout.height, threads, [&](int y) {
            for (int x = 0; x < layout.width; ++x) image.Set(x, y, PackRgb(trace(x, y)));
        });
        return image;
    }
    // One trace per block; a block row's threads write disjoint pixel rows.
    const int s = layout.step;
    const int blockRows = (layout.height + s - 1) / s;
    ForEachRow(blockRows, threads, [&](int row) {
        const int y = row * s;
        for (int x = 0; x < layout.width; x += s) image.Fill(x, y, x + s, y + s, PackRgb(trace(x, y)));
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
                           const WalkLayout& layout, int samples, int threads) {
    const PreparedScene prepared(scene, view, switches, layout.width, layout.height);
    return Render(layout, threads, [&](int x, int y) { return prepared.TracePixel(x, y, samples); });
}

}  // namespace tessaro
