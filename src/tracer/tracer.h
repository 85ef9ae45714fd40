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

// The unit direction of the primary ray of pixel (px, py) in a W x H picture.
inline Vec3 PrimaryRay(const ViewBasis& view, int px, int py, int width, int height) {
    // One pixel measures 1/99 unit on an image plane screenScale units in
    // front of the eye; the halves are real (641 wide centres on 320.5).
    const double a = (px - width / 2.0) / 99;
    const double b = (height / 2.0 - py) / 99;
    const Vec3 d = a * view.right + b * view.up - view.screenScale * view.back;
    return Normalize(d);
}

// Traces pixel (px, py) of a W x H picture.
Rgb TracePixel(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
               int width, int height);

// A channel's colour sum as a component: sums of 1.0 or more count as 0.99,
// then sum * 255 is rounded half to even.
inline std::int16_t ComponentOfSum(double sum) {
    if (sum >= 1.0) sum = 0.99;
    return RoundToInt16(sum * 255);
}

}  // namespace tessaro
