// How the render job gets the colour of a pixel.
//
// The plain PixelTracer traces each pixel when asked. RowAheadTracer gives
// the same colours faster: when the job asks for the first pixel of a block
// row, it traces every pixel the walk will ask for in that row at once, on
// several threads, from a copy of the scene, view and switches as they are
// then. Each later request in the row is answered from those results only
// while the scene, view and switches still equal that copy; after a change
// (the live view change, a save that rebuilds the scene, an object switch)
// the row is traced again with the new state, so a change made between two
// pixels still shows from the next pixel on.
#pragma once

#include <functional>
#include <vector>

#include "render/pixel_walk.h"
#include "render/worker_pool.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/tracer.h"

namespace tessaro {

class PixelTracer {
public:
    virtual ~PixelTracer() = default;
    // At the start of each picture, before its first pixel.
    virtual void BeginPicture(const WalkLayout&) {}
    virtual Rgb Trace(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                      int width, int height) {
        return TracePixel(scene, view, switches, px, py, width, height);
    }
};

class RowAheadTracer : public PixelTracer {
public:
    // progress(rowsDone, rowsTotal) after each block row traced; may be empty.
    explicit RowAheadTracer(int threads, std::function<void(int, int)> progress = {});

    void BeginPicture(const WalkLayout& layout) override;
    Rgb Trace(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py, int width,
              int height) override;

private:
    bool SameState(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches) const;
    void TraceRow(int y, const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches);

    WorkerPool pool_;
    std::function<void(int, int)> progress_;
    WalkLayout layout_;
    int columns_ = 0;  // pixels (fine mode) or blocks of a row
    int rowY_ = -1;    // the block row held in row_, -1 for none
    std::vector<Rgb> row_;
    // The state the row was traced from.
    Scene scene_;
    ViewBasis view_;
    ObjectSwitches switches_;
};

}  // namespace tessaro
