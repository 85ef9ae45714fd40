#include "render/picture.h"

#include <algorithm>
#include <cstddef>

#include "tracer/prepared_scene.h"

namespace tessaro {

namespace {

// Every block in the colour trace(x, y) gives; in fine mode every pixel,
// a row at a time: traceRow(y, row) fills pixel row y. `rowDone`, when
// given, is called after each row of blocks or pixels.
template <typename Trace, typename TraceRow>
Image Render(const WalkLayout& layout, int threads, Trace&& trace, TraceRow&& traceRow,
             const std::function<void()>& rowDone = {}) {
    Image image(layout.width, layout.height);
    if (image.Empty()) return image;
    // Allocated here, before the threads write their rows into it.
    std::uint32_t* const pixels = image.WritablePixels();
    const auto width = static_cast<std::size_t>(layout.width);
    if (layout.fine) {
        ForEachRow(layout.height, threads, [&](int y) {
            traceRow(y, pixels + static_cast<std::size_t>(y) * width);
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
    auto trace = [&](int x, int y) { return TracePixel(scene, view, switches, x, y, layout.width, layout.height); };
    return Render(layout, threads, trace, [&](int y, std::uint32_t* row) {
        for (int x = 0; x < layout.width; ++x) row[x] = PackRgb(trace(x, y));
    });
}

Image RenderSampledPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                           const WalkLayout& layout, int samples, int threads,
                           const std::function<void()>& rowDone) {
    const PreparedScene prepared(scene, view, switches, layout.width, layout.height);
    // A row's pixels RowLanes at a time.
    return Render(layout, threads, [&](int x, int y) { return prepared.TracePixel(x, y, samples); },
                  [&](int y, std::uint32_t* row) {
                      constexpr int Lanes = PreparedScene::RowLanes;
                      for (int x = 0; x < layout.width; x += Lanes) {
                          const int count = std::min(Lanes, layout.width - x);
                          Rgb colours[Lanes];
                          prepared.TraceRow(x, y, (1u << count) - 1, samples, colours);
                          for (int i = 0; i < count; ++i) row[x + i] = PackRgb(colours[i]);
                      }
                  },
                  rowDone);
}

}  // namespace tessaro
