// How the render job gets the colour of a pixel. The default traces each
// pixel when asked, reading the scene and view as they are at that moment,
// so a change made between two pixels shows from the next one. The headless
// renderer, where nothing changes during a picture, traces the whole picture
// ahead on several threads instead; both give the same picture.
#pragma once

#include <functional>

#include "render/image.h"
#include "render/pixel_walk.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/tracer.h"

namespace tessaro {

class PixelTracer {
public:
    virtual ~PixelTracer() = default;
    // At the start of each picture, before its first pixel.
    virtual void BeginPicture(const Scene&, const ViewBasis&, const ObjectSwitches&, const WalkLayout&) {}
    virtual Rgb Trace(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                      int width, int height) {
        return TracePixel(scene, view, switches, px, py, width, height);
    }
};

// Traces each picture ahead on `threads` threads (< 1: one per core). Only
// for callers that change nothing during a picture.
class AheadTracer : public PixelTracer {
public:
    // progress(rowsDone, rowsTotal) is called from the tracing threads'
    // coordinator as rows of the picture finish; may be empty.
    explicit AheadTracer(int threads, std::function<void(int, int)> progress = {});

    void BeginPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                      const WalkLayout& layout) override;
    Rgb Trace(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py, int width,
              int height) override;

private:
    int threads_;
    std::function<void(int, int)> progress_;
    Image picture_;
};

}  // namespace tessaro
