// The story of one pixel: every step the tracer takes for it, as the
// tracer takes it. The record is filled by an observer of the tracer's own
// steps (trace_steps.h), so what it tells is what the picture computed.
//
// Unlike the picture's tracing, explaining allocates: it is meant for one
// pixel at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/scene_tables.h"
#include "scene/vec3.h"
#include "scene/view.h"
#include "tracer/tracer.h"

namespace tessaro {

// One object tested for a ray's nearest hit.
struct CandidateTest {
    int object = 0;
    double t = 0;         // the test's distance; farDistance: no hit
    bool hits = false;    // t lies in (hitEpsilon, farDistance)
    bool nearest = false; // it became the nearest hit so far
};

// The object a shadow ray met first.
struct ShadowBlocker {
    int object = 0;
    double t = 0;
};

// One pass: the primary ray or a reflected one, and what its hit adds.
struct PassStory {
    Vec3 origin, direction;
    float weight = 1.0f;
    int reflection = 0;  // 0: the primary ray
    std::vector<CandidateTest> candidates;
    bool hit = false;  // false: nothing hit, the pass adds nothing and the pixel ends
    // The accepted hit.
    int object = 0;
    bool ellipsoid = false;
    Vec3 centre, size;
    double distance = 0;
    Vec3 hitPoint, normal;
    // The material: its row and, for the checkerboard, the cells and their sum.
    int materialRow = 0;
    std::array<double, TableColumns> material{};
    bool checkered = false;
    std::array<float, 3> cells{};
    float cellSum = 0;
    // Light.
    double highlightCosine = 0;
    std::vector<double> squarings;  // the highlight after each squaring
    double diffuseCosine = 0;
    bool shadowSearched = false;  // false: neither light term to remove
    std::optional<ShadowBlocker> blocker;
    double diffuse = 0, highlight = 0;  // after the shadow test
    std::array<double, 3> adds{};      // what the pass adds to each sum
    std::array<double, 3> sumsAfter{};
    // Continuation.
    bool reflects = false;
    Vec3 reflected;
    float nextWeight = 0;
};

// The trace of one point of the picture (one sample).
struct TraceStory {
    double x = 0, y = 0;
    std::vector<PassStory> passes;
    std::array<double, 3> sums{};
    std::array<double, 3> clamped{};  // ClampedSum
    std::array<double, 3> scaled{};   // clamped * 255
    Rgb colour;
};

// The story of pixel (px, py) of a picture.
struct PixelStory {
    int px = 0, py = 0;
    int width = 0, height = 0;
    int quality = 1;
    // The traced pixel whose colour pixel (px, py) shows: itself at quality
    // 1, the top-left pixel of its block at coarser steps.
    int tracedX = 0, tracedY = 0;
    int samples = 1;                 // per axis
    std::vector<TraceStory> traces;  // samples², in sampling order
    std::array<int, 3> sampleTotals{};  // each channel's components added up
    Rgb colour;
};

// Traces the point (x, y) of a W x H picture and tells how.
TraceStory ExplainAt(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, double x, double y,
                     int width, int height);

// The story of pixel (px, py) of the W x H picture drawn at quality step
// `quality` (1: every pixel traced; s: s x s blocks) with samples x samples
// traces per traced pixel. Its colour is the picture's pixel.
PixelStory ExplainPixel(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                        int width, int height, int quality, int samples);

// Where `point` lies in a W x H picture: the (x, y) whose primary ray
// (PrimaryRay) runs through it. Nothing for a point that is not in front
// of the eye.
std::optional<std::array<double, 2>> PointInPicture(const ViewBasis& view, Vec3 point, int width, int height);

}  // namespace tessaro
