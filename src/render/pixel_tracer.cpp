#include "render/pixel_tracer.h"

#include "render/picture.h"

namespace tessaro {

AheadTracer::AheadTracer(int threads, std::function<void(int, int)> progress)
    : threads_(threads), progress_(std::move(progress)) {}

void AheadTracer::BeginPicture(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                               const WalkLayout& layout) {
    picture_ = RenderPicture(scene, view, switches, layout, threads_, progress_);
}

Rgb AheadTracer::Trace(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                       int width, int height) {
    // Every pixel the walk traces inside the window holds its own colour in
    // the finished picture (a block's top-left pixel in block mode); the
    // blocks past the edge are traced directly and then clipped away.
    if (!picture_.Contains(px, py)) return TracePixel(scene, view, switches, px, py, width, height);
    const std::uint32_t colour = picture_.At(px, py);
    return {static_cast<std::int16_t>(RedOf(colour)), static_cast<std::int16_t>(GreenOf(colour)),
            static_cast<std::int16_t>(BlueOf(colour))};
}

}  // namespace tessaro
