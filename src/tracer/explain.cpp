/*
 * Records how one point or pixel of the picture is traced. ExplainAt wraps a TraceStory in a
 * StoryObserver and passes it to TracePlain with the primary ray for (x, y). The tracer then calls
 * the observer's hooks step by step, and each hook writes into the pass that BeginPass last
 * appended. ExplainPixel picks the traced pixel for the quality step and runs ExplainAt once per
 * sample through SamplePixel. PointInPicture reverses the primary-ray mapping to find where a 3D
 * point lands in the picture.
 */
#include "tracer/explain.h"

#include "tracer/trace_constants.h"
#include "tracer/trace_steps.h"

namespace tessaro {

using namespace trace_steps;

namespace {

// Writes each step the tracer reports into a TraceStory.
class StoryObserver {
public:
    static constexpr bool enabled = true;

    StoryObserver(const Scene& scene, const ViewBasis& view, TraceStory& story)
        : scene_(scene), view_(view), story_(story) {}

    // Every pass starts here, because the other hooks write through Pass(), which takes
    // passes.back() and needs a pass to exist already.
    void BeginPass(const TraceState& st) {
        PassStory& pass = story_.passes.emplace_back();
        pass.origin = st.origin;
        pass.direction = st.direction;
        pass.weight = st.weight;
        pass.reflection = static_cast<int>(st.reflections);
    }
    void Candidate(int k, double t, bool nearer) {
        // Whether the candidate counts as a hit is worked out here from t, using the view's
        // epsilon and far distance.
        Pass().candidates.push_back({k, t, LiesInHitRange(t, view_.hitEpsilon, view_.farDistance), nearer});
    }
    void Hit(const TraceState& st) {
        PassStory& pass = Pass();
        const auto& object = scene_.objectTable[static_cast<std::size_t>(st.hitObject)];
        pass.hit = true;
        pass.object = st.hitObject;
        pass.ellipsoid = TestKindOf(object[Column::Kind], st.hitObject, ObjectSwitches{}) == TestKind::Ellipsoid;
        pass.centre = Centre(object);
        pass.size = Size(object);
        pass.distance = st.nearest;
        pass.hitPoint = st.origin;
        pass.normal = st.hitNormal;
    }
    void Checker(float x, float y, float z, float sum) {
        Pass().checkered = true;
        Pass().cells = {x, y, z};
        Pass().cellSum = sum;
    }
    void Material(int row, const std::array<double, TableColumns>& material) {
        Pass().materialRow = row;
        Pass().material = material;
    }
    void HighlightCosine(double s) { Pass().highlightCosine = s; }
    void Squaring(double s) { Pass().squarings.push_back(s); }
    void DiffuseCosine(double d) { Pass().diffuseCosine = d; }
    void Blocker(int k, double t) { Pass().blocker = ShadowBlocker{k, t}; }
    // Only whether a shadow search ran is kept; the hook's other arguments are ignored.
    void Shadow(bool searched, bool, const TraceState&) { Pass().shadowSearched = searched; }
    void Adds(const std::array<double, TableColumns>&, double diffuse, double highlight, double, double red,
              double green, double blue, const TraceState& st) {
        PassStory& pass = Pass();
        pass.diffuse = diffuse;
        pass.highlight = highlight;
        pass.adds = {red, green, blue};
        pass.sumsAfter = {st.sumRed, st.sumGreen, st.sumBlue};
    }
    void Continuation(const TraceState& st) {
        PassStory& pass = Pass();
        pass.reflects = st.continueRay;
        // When the ray stops, reflected and nextWeight keep their defaults.
        if (st.continueRay) {
            pass.reflected = st.direction;
            pass.nextWeight = st.weight;
        }
    }
    void Finish(const TraceState& st, Rgb colour) {
        story_.sums = {st.sumRed, st.sumGreen, st.sumBlue};
        for (std::size_t c = 0; c < 3; ++c) {
            // Each sum is clamped first, and the clamped value is then scaled by ComponentScale,
            // so scaled never goes past the clamp range times that scale.
            story_.clamped[c] = ClampedSum(story_.sums[c]);
            story_.scaled[c] = story_.clamped[c] * ComponentScale;
        }
        story_.colour = colour;
    }

private:
    // Valid only after BeginPass has added a pass; on an empty passes vector, back() is undefined.
    PassStory& Pass() { return story_.passes.back(); }

    const Scene& scene_;
    const ViewBasis& view_;
    TraceStory& story_;
};

}  // namespace

TraceStory ExplainAt(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, double x, double y,
                     int width, int height) {
    TraceStory story;
    story.x = x;
    story.y = y;
    StoryObserver observer(scene, view, story);
    TracePlain(scene, view, switches, PrimaryRay(view, x, y, width, height), observer);
    return story;
}

PixelStory ExplainPixel(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                        int width, int height, int quality, int samples) {
    PixelStory story;
    story.px = px;
    story.py = py;
    story.width = width;
    story.height = height;
    story.quality = quality;
    story.samples = samples;
    // Quality 1 traces every pixel; a coarser step traces the top-left pixel
    // of each block and fills the block with it.
    story.tracedX = quality > 1 ? px / quality * quality : px;
    story.tracedY = quality > 1 ? py / quality * quality : py;
    // SamplePixel calls the lambda once per sample. Each call appends its trace in sampling order
    // and adds its colour components to the integer per-channel totals.
    story.colour = SamplePixel(story.tracedX, story.tracedY, samples, [&](double x, double y) {
        TraceStory& trace = story.traces.emplace_back(ExplainAt(scene, view, switches, x, y, width, height));
        story.sampleTotals[0] += trace.colour.red;
        story.sampleTotals[1] += trace.colour.green;
        story.sampleTotals[2] += trace.colour.blue;
        return trace.colour;
    });
    return story;
}

std::optional<std::array<double, 2>> PointInPicture(const ViewBasis& view, Vec3 point, int width, int height) {
    // The primary ray's direction is a·right + b·up - screenScale·back made
    // unit: scaled so that its part along -back is screenScale, the way to
    // the point gives a and b.
    const Vec3 toPoint = point - view.eye;
    const double ahead = -Dot(toPoint, view.back);
    // Rejects points behind or level with the eye. Because of the negation, a NaN is rejected too,
    // and the divisions below never divide by zero.
    if (!(ahead > 0)) return std::nullopt;
    const double a = view.screenScale * Dot(toPoint, view.right) / ahead;
    const double b = view.screenScale * Dot(toPoint, view.up) / ahead;
    // A point straight ahead (a = b = 0) lands at the picture's centre (width/2, height/2). y is
    // flipped because b grows upward while picture rows grow downward.
    return std::array<double, 2>{a * PixelsPerUnit + width / 2.0, height / 2.0 - b * PixelsPerUnit};
}

}  // namespace tessaro
