// The reference for the job's pictures: the walk in its plain form, each
// step taken one by one with a yield counted at every yield point, each
// pixel traced by the plain TracePixel (or averaged over samples) from the
// state in force then, and
// painted at once onto a canvas, clipped.
#pragma once

#include <cstdint>
#include <limits>
#include <map>

#include "render/image.h"
#include "render/pixel_walk.h"
#include "render/window_size.h"
#include "scene/conversions.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro::test {

// What pixels are traced from.
struct TraceInput {
    Scene scene;
    ViewBasis view;
    ObjectSwitches switches;
};

class ReferenceWalk : public WalkSteps {
public:
    static constexpr std::uint32_t DarkBlue = Colour::DarkBlue;

    // samples > 1: each traced pixel is the plain tracer averaged over
    // samples x samples points.
    ReferenceWalk(const WalkLayout& layout, const TraceInput& start, Image canvas, int samples = 1)
        : layout_(layout), canvas_(std::move(canvas)), input_(start), samples_(samples) {}

    // A change made inside the yield at point `point` (counted as the job's
    // WalkPoint counts them): the pixels traced after it use `input`.
    void ChangeAt(std::int64_t point, const TraceInput& input) { changes_[point] = input; }
    // A cancel made inside the yield at point `point`: the walk leaves at the
    // first block or row start from there on.
    void LeaveAt(std::int64_t point) { leaveAt_ = point; }
    // The window is resized inside the yield at `point`: painting goes on on
    // a new, dark blue canvas of that size.
    void ResizeAt(std::int64_t point, PixelSize size) { resizes_[point] = size; }
    // Keeps the canvas as a dispatch at `point` finds it.
    void SnapshotAt(std::int64_t point) { snapshots_[point]; }
    const std::map<std::int64_t, Image>& Snapshots() const { return snapshots_; }

    // The canvas with the walk painted on it.
    Image Draw() {
        WalkPicture(layout_, *this);
        return canvas_;
    }

    bool BeginRow(int) override { return !Leaves(); }
    bool BeginBlock(int, int) override { return !Leaves(); }
    Rgb Trace(int px, int py) override {
        if (samples_ > 1)
            return test::PlainTracerAveraged(input_.scene, input_.view, input_.switches, px, py,
                                                        layout_.width, layout_.height, samples_);
        return TracePixel(input_.scene, input_.view, input_.switches, px, py, layout_.width, layout_.height);
    }
    void BeforePaint() override { YieldPoint(); }
    void FillBox(int x1, int y1, int x2, int y2, std::uint32_t colour) override {
        canvas_.Fill(x1, y1, x2, y2, colour);
    }
    void SetPixel(int x, int y, std::uint32_t colour) override {
        if (canvas_.Contains(x, y)) canvas_.Set(x, y, colour);
    }

private:
    void YieldPoint() {
        ++point_;
        const auto snapshot = snapshots_.find(point_);
        if (snapshot != snapshots_.end()) snapshot->second = canvas_;
        const auto resize = resizes_.find(point_);
        if (resize != resizes_.end()) canvas_ = Image(resize->second.width, resize->second.height, DarkBlue);
        const auto change = changes_.find(point_);
        if (change != changes_.end()) input_ = change->second;
    }
    bool Leaves() {
        YieldPoint();
        return point_ >= leaveAt_;
    }

    WalkLayout layout_;
    Image canvas_;
    TraceInput input_;
    int samples_ = 1;
    std::map<std::int64_t, TraceInput> changes_;
    std::map<std::int64_t, Image> snapshots_;
    std::map<std::int64_t, PixelSize> resizes_;
    std::int64_t leaveAt_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t point_ = 0;
};

}  // namespace tessaro::test
