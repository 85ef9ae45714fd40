// The colour of one pixel: the primary ray through the pixel, the nearest
// hit among the scene's boxes and ellipsoids, shading with ambient, diffuse
// and highlight light, shadows, and up to four mirror reflections.
//
// Every function here is pure: it reads a const scene, view and switches and
// returns its result. Nothing is allocated and nothing is shared, so pixels
// may be traced on several threads at once.
#pragma once

#include <cstdint>
#include <ostream>

#include "scene/conversions.h"
#include "scene/scene_tables.h"
#include "scene/vec3.h"
#include "scene/view.h"
#include "tracer/trace_constants.h"

namespace tessaro {

// A pixel's components, 0-255 each.
struct Rgb {
    std::int16_t red = 0, green = 0, blue = 0;
    friend bool operator==(Rgb, Rgb) = default;
    friend std::ostream& operator<<(std::ostream& out, Rgb c) {
        return out << "Rgb(" << c.red << ", " << c.green << ", " << c.blue << ')';
    }
};

// The result of intersecting a ray with one object: t = farDistance means
// no hit; callers accept only hitEpsilon < t < farDistance.
struct ObjectHit {
    double t = 0;
    Vec3 normal;
};

// Intersects the ray (origin, direction) with object k of the scene.
ObjectHit TestObject(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int k,
                     Vec3 origin, Vec3 direction);

// The unit direction of the primary ray through the point (x, y) of a
// W x H picture, in pixels: pixel (px, py) is the point (px, py) itself, and
// a sub-pixel sample lies between.
inline Vec3 PrimaryRay(const ViewBasis& view, double x, double y, int width, int height) {
    // One pixel measures 1/PixelsPerUnit unit on an image plane screenScale units in
    // front of the eye; the halves are real (641 wide centres on 320.5).
    const double a = (x - width / 2.0) / PixelsPerUnit;
    const double b = (height / 2.0 - y) / PixelsPerUnit;
    const Vec3 d = a * view.right + b * view.up - view.screenScale * view.back;
    return Normalize(d);
}

// Traces the point (x, y) of a W x H picture; TraceAt(px, py) is pixel (px, py).
Rgb TraceAt(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, double x, double y,
            int width, int height);

// Traces pixel (px, py) of a W x H picture.
inline Rgb TracePixel(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
                      int width, int height) {
    return TraceAt(scene, view, switches, px, py, width, height);
}

// Anti-aliasing: a pixel as the average of n x n traces (n = 1 to
// MaxSamples), at the centres of n x n equal parts of the pixel's square
// from (px - 1/2, py - 1/2) to (px + 1/2, py + 1/2).
constexpr int MaxSamples = 8;

// The position of sample i (0 .. n-1) along one axis of pixel p:
// p - 1/2 + (i + 1/2)/n. With n = 1 it is p exactly.
inline double SamplePosition(int p, int i, int n) { return p - 0.5 + (i + 0.5) / n; }

// A channel's sum of n² sample components divided by n², rounded half to even.
std::int16_t AverageOfSamples(int sum, int n);

// Pixel (px, py) sampled n x n times; traceAt(x, y) gives the colour at a
// sample's position. Each channel is AverageOfSamples of its components, so
// with n = 1 the pixel is traceAt(px, py).
template <class TraceAtPoint>
Rgb SamplePixel(int px, int py, int n, TraceAtPoint&& traceAt) {
    int red = 0, green = 0, blue = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Rgb c = traceAt(SamplePosition(px, i, n), SamplePosition(py, j, n));
            red += c.red;
            green += c.green;
            blue += c.blue;
        }
    return {AverageOfSamples(red, n), AverageOfSamples(green, n), AverageOfSamples(blue, n)};
}

// A channel's colour sum clamped: sums of 1.0 or more count as 0.99.
inline double ClampedSum(double sum) { return sum >= 1.0 ? ClampedColour : sum; }

// A channel's colour sum as a component: the clamped sum times 255, rounded
// half to even.
inline std::int16_t ComponentOfSum(double sum) { return RoundToInt16(ClampedSum(sum) * ComponentScale); }

}  // namespace tessaro
