// A scene made ready for fast tracing: built once for one scene, view,
// switch state and picture size, then asked for any number of pixels.
//
// Its colours are those of TracePixel, bit for bit; it only finds them with
// far fewer intersection tests. It is immutable once built, so several
// threads may trace from one PreparedScene at once.
#pragma once

#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/tracer.h"

namespace tessaro {

class PreparedScene {
public:
    PreparedScene(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
                  int height);

    // The colour of pixel (px, py): equal to
    // TracePixel(scene, view, switches, px, py, width, height).
    Rgb TracePixel(int px, int py) const;

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Scene scene_;
    ViewBasis view_;
    ObjectSwitches switches_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace tessaro
