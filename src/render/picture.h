// A whole picture traced at once on several threads. It equals, pixel for
// pixel, what the block walk paints: every pixel ends up in the colour of
// its block's traced pixel (block mode) or of its own trace (fine mode).
#pragma once

#include <functional>

#include "render/image.h"
#include "render/pixel_walk.h"
#include "render/worker_threads.h"
#include "scene/scene_tables.h"
#include "scene/view.h"

namespace tessaro {

// Traces the finished picture with the plain tracer. threads < 1 means
// DefaultThreadCount().
Image RenderPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                    const WalkLayout& layout, int threads);

// The same picture through a PreparedScene, each traced pixel sampled
// samples x samples times (SamplePixel); with samples = 1 it equals
// RenderPicture. `rowDone`, when given, is called on the tracing thread
// after each row of blocks (or of pixels, in fine mode); what it throws
// stops the tracing and is thrown from here.
Image RenderSampledPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                           const WalkLayout& layout, int samples, int threads,
                           const std::function<void()>& rowDone = {});

// Calls rowFunction(y) for every y in [0, rows) on `threads` threads
// (threads < 1: DefaultThreadCount()), each row exactly once.
template <typename RowFunction>
void ForEachRow(int rows, int threads, RowFunction rowFunction);

}  // namespace tessaro

#include "render/picture_rows.inl"
