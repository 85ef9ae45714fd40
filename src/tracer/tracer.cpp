/*
 * Intersects rays with scene objects, traces the primary ray through a point of the picture, and
 * averages a pixel's sample sums. TestObject reads object k's row from the scene's object table
 * and moves the ray origin so the object's centre is the origin. It then runs the ellipsoid or box
 * distance test against the object's size, or reports a miss.
 */
#include "tracer/tracer.h"

#include <cmath>

#include "scene/conversions.h"
#include "tracer/trace_steps.h"

namespace tessaro {

using namespace trace_steps;

ObjectHit TestObject(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int k,
                     Vec3 origin, Vec3 direction) {
    const auto& object = scene.objectTable[static_cast<std::size_t>(k)];
    // The tests work in object-centred coordinates, so a normal is computed in that frame from
    // this shifted origin.
    const Vec3 o = origin - Centre(object);
    const Vec3 s = Size(object);
    switch (TestKindOf(object[Column::Kind], k, switches)) {
        // Returning farDistance with a zero normal is the no-hit result that callers reject.
        case TestKind::None: return {view.farDistance, {}};
        case TestKind::Ellipsoid: {
            const EllipsoidDistance hit = EllipsoidTestDistance(o, s, direction, view.farDistance);
            // A miss still carries the test's distance, and the normal is computed only for a hit.
            if (!hit.meets) return {hit.t, {}};
            return {hit.t, EllipsoidNormal(o, s, direction, hit.t)};
        }
        case TestKind::Box: break;
    }
    // Box is reached only by the break out of the switch, so all box hits share this code after
    // it.
    const BoxDistance hit = BoxTestDistance(o, s, direction, view.farDistance);
    return {hit.t, BoxNormal(hit, direction, view.farDistance)};
}

Rgb TraceAt(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, double x, double y,
            int width, int height) {
    NoObserver none;
    return TracePlain(scene, view, switches, PrimaryRay(view, x, y, width, height), none);
}

std::int16_t AverageOfSamples(int sum, int n) {
    // In whole numbers, so the halves are exact: quotient and remainder,
    // then up when the remainder is more than half, or exactly half with
    // an odd quotient.
    const int count = n * n;
    int quotient = sum / count;
    const int twiceRemainder = 2 * (sum % count);
    // With n = 2 the count is 4. A sum of 10 gives quotient 2 and twice-remainder 4, exactly half
    // with an even quotient, so the result stays 2. A sum of 14 gives quotient 3, odd, so the
    // result becomes 4.
    if (twiceRemainder > count || (twiceRemainder == count && quotient % 2 != 0)) ++quotient;
    return static_cast<std::int16_t>(quotient);
}

}  // namespace tessaro
