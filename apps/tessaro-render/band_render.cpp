/*
 * Builds the picture by splitting its rows into bands that are traced one after another, each band
 * spread over threads by ForEachRow, with the progress callback called once per finished band. In
 * fine mode each unit is one pixel row and every pixel is traced. Otherwise each unit is a row of
 * s-by-s blocks: only the block's top-left pixel is traced, and its colour fills the block.
 */
#include "band_render.h"

#include <algorithm>

#include "render/picture.h"

namespace tessaro {

Image RenderInBands(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                    const WalkLayout& layout, int threads, int bands, const BandProgress& progress) {
    Image image(layout.width, layout.height);
    if (image.Empty()) return image;
    // The units handed to the threads: pixel rows in fine mode, block rows
    // (one traced pixel per block, filled over the block) otherwise.
    const int s = layout.fine ? 1 : layout.step;
    // Rounded up so a part-filled last block row is still traced: height 10 and step 4 give 3
    // units, the last starting at y = 8.
    const int units = (layout.height + s - 1) / s;
    // Bands below 1 count as 1, so there is no division by zero, and the band size is rounded up
    // so that there are never more than `bands` bands. For example, 3 units in 2 bands gives a
    // band size of 2, which makes bands of 2 units and then 1.
    const int bandSize = std::max(1, (units + std::max(bands, 1) - 1) / std::max(bands, 1));
    for (int first = 0; first < units; first += bandSize) {
        const int count = std::min(bandSize, units - first);
        ForEachRow(count, threads, [&](int unit) {
            // ForEachRow numbers the units from 0 within the band, so adding `first` gives the
            // unit's place in the whole picture.
            const int y = (first + unit) * s;
            if (layout.fine) {
                for (int x = 0; x < layout.width; ++x)
                    image.Set(x, y, PackRgb(TracePixel(scene, view, switches, x, y, layout.width, layout.height)));
                return;
            }
            for (int x = 0; x < layout.width; x += s) {
                const Rgb colour = TracePixel(scene, view, switches, x, y, layout.width, layout.height);
                image.Fill(x, y, x + s, y + s, PackRgb(colour));
            }
        });
        // Capped because the last block row can reach past the bottom: with height 10 and step 4,
        // three units give 12 rows, reported as 10.
        if (progress) progress(std::min((first + count) * s, layout.height), layout.height);
    }
    return image;
}

}  // namespace tessaro
