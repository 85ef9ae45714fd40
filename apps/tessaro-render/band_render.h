// The finished picture traced in horizontal bands, so that a caller can show
// how far it has got. The picture equals RenderPicture's pixel for pixel.
#pragma once

#include <functional>

#include "render/image.h"
#include "render/pixel_walk.h"
#include "scene/scene_tables.h"
#include "scene/view.h"

namespace tessaro {

// Called after each band with the rows finished so far and the rows in all.
using BandProgress = std::function<void(int rowsDone, int rowsTotal)>;

// Traces the picture in about `bands` bands of rows, each band on `threads`
// threads (threads < 1: one per core).
Image RenderInBands(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                    const WalkLayout& layout, int threads, int bands, const BandProgress& progress);

}  // namespace tessaro
