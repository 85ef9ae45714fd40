#include "render/pixel_tracer.h"

#include <algorithm>

namespace tessaro {

namespace {
// Pixels per work item: enough to outweigh handing the item out.
constexpr int PixelsPerItem = 32;
}  // namespace

RowAheadTracer::RowAheadTracer(int threads, std::function<void(int, int)> progress)
    : pool_(threads), progress_(std::move(progress)) {}

void RowAheadTracer::BeginPicture(const WalkLayout& layout) {
    layout_ = layout;
    rowY_ = -1;
    // The walk's blocks start at x = 0, s, ... while x <= W; a fine-mode tile
    // covers four columns from there.
    const int blocks = layout.step > 0 ? layout.width / layout.step + 1 : 0;
    columns_ = layout.fine ? blocks * 4 : blocks;
}

bool RowAheadTracer::SameState(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches) const {
    // The scene is compared by its revision, which every rebuild changes.
    return scene.revision == scene_.revision && scene.objects == scene_.objects && view == view_ &&
           switches == switches_;
}

void RowAheadTracer::TraceRow(int y, const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches) {
    scene_ = scene;
    view_ = view;
    switches_ = switches;
    rowY_ = y;
    const int rows = layout_.fine ? 4 : 1;
    row_.resize(static_cast<std::size_t>(rows * columns_));
    const int step = layout_.fine ? 1 : layout_.step;
    const int items = (static_cast<int>(row_.size()) + PixelsPerItem - 1) / PixelsPerItem;
    pool_.Run(items, [&](int item) {
        const int first = item * PixelsPerItem;
        const int last = std::min(first + PixelsPerItem, static_cast<int>(row_.size()));
        for (int i = first; i < last; ++i) {
            const int px = i % columns_ * step;
            const int py = y + i / columns_;
            row_[static_cast<std::size_t>(i)] =
                TracePixel(scene_, view_, switches_, px, py, layout_.width, layout_.height);
        }
    });
    if (progress_) progress_(y / layout_.step + 1, layout_.height / layout_.step + 1);
}

Rgb RowAheadTracer::Trace(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                          int width, int height) {
    const bool walked = layout_.step > 0 && width == layout_.width && height == layout_.height && px >= 0 &&
                        py >= 0 && (layout_.fine || (px % layout_.step == 0 && py % layout_.step == 0));
    const int column = layout_.fine ? px : (layout_.step > 0 ? px / layout_.step : 0);
    if (!walked || column >= columns_) return PixelTracer::Trace(scene, view, switches, px, py, width, height);

    const int y = py / layout_.step * layout_.step;
    if (y != rowY_ || !SameState(scene, view, switches)) TraceRow(y, scene, view, switches);
    return row_[static_cast<std::size_t>((py - y) * columns_ + column)];
}

}  // namespace tessaro
