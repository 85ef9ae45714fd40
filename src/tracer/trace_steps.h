// The steps of tracing that the plain tracer (tracer.cpp) and the prepared
// scene (prepared_scene_search.cpp) share: which test an object gets, the exact box
// and ellipsoid tests, the shading of a hit and the loop over reflected rays.
//
// There is one definition of each, so both paths do the same floating-point
// operations in the same order and give the same bits. The two paths differ
// only in which objects they hand to the exact tests. Internal to the tracer.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "scene/conversions.h"
#include "scene/scene_tables.h"
#include "scene/vec3.h"
#include "scene/view.h"
#include "tracer/trace_constants.h"
#include "tracer/tracer.h"

namespace tessaro::trace_steps {

// The state of one pixel's tracing. It lives on the stack of a TracePixel.
struct TraceState {
    Vec3 origin;     // start of the current ray: the eye, then each hit point
    Vec3 direction;  // unit direction of the current ray
    double nearest = 0;
    int hitObject = 0;
    Vec3 hitNormal;
    double sumRed = 0, sumGreen = 0, sumBlue = 0;
    float weight = 1.0f;       // kept in single precision, as are
    float reflections = 0.0f;  // the reflection count
    bool continueRay = false;
};

// What a trace reports while it runs. The picture traces with NoObserver,
// whose `enabled` is false: every report is left out at compile time, so the
// picture's steps and arithmetic are those without any observer. An
// observer with `enabled` true (tracer/explain.h) has one member function
// per report below, called where that step of the trace happens.
struct NoObserver {
    static constexpr bool enabled = false;
};

// Whether a hit at distance t lies in (epsilon, nearest), both ends open:
// beyond the hit epsilon, so a ray leaving a surface does not meet it again,
// and strictly nearer than `nearest` (the nearest hit so far, or the far
// distance). A NaN distance compares false both ways and never lies in it.
// Every search, nearest hit and shadow alike, asks this one test.
inline bool LiesInHitRange(double t, double epsilon, double nearest) { return nearest > t && t > epsilon; }

// The test an object gets. A switched-off object never hits (its distance
// is the far distance).
enum class TestKind : std::uint8_t { None, Box, Ellipsoid };

inline TestKind TestKindOf(double kind, int k, const ObjectSwitches& switches) {
    // Kind + 1 rounded half to even is 2 exactly for 1.5 <= Kind + 1 <= 2.5
    // (both ties round to the even 2): the ellipsoid test. Every other value,
    // NaN included, selects the box test. The switches compare Kind exactly.
    const double kindPlusOne = kind + 1;
    if (kindPlusOne >= 1.5 && kindPlusOne <= 2.5) {
        if (!switches.spheres && kind == ObjectKind::Ellipsoid) return TestKind::None;
        return TestKind::Ellipsoid;
    }
    // The cube switch is tested first; object 0, the ground, has its own.
    if (!switches.cubes && kind == ObjectKind::Box && k != 0) return TestKind::None;
    if (!switches.ground && k == 0) return TestKind::None;
    return TestKind::Box;
}

// The box test's distance and the axis of the chosen face (-1: none).
struct BoxDistance {
    double t;
    int axis;
};

// o: ray origin relative to the box centre; s: half-extents; d: direction.
inline BoxDistance BoxTestDistance(Vec3 o, Vec3 s, Vec3 d, double far) {
    // Only the face on the origin's side of each axis can be hit first.
    auto faceDistance = [far](double oa, double sa, double da) {
        if (da == 0) return far;
        return oa < 0 ? -(oa + sa) / da : -(oa - sa) / da;
    };
    double tx = faceDistance(o.x, s.x, d.x);
    double ty = faceDistance(o.y, s.y, d.y);
    double tz = faceDistance(o.z, s.z, d.z);

    // A face distance stays only where the ray meets the face itself
    // (bounds inclusive).
    if (!(std::fabs(o.y + tx * d.y) <= s.y && std::fabs(o.z + tx * d.z) <= s.z)) tx = far;
    if (!(std::fabs(o.z + ty * d.z) <= s.z && std::fabs(o.x + ty * d.x) <= s.x)) ty = far;
    if (!(std::fabs(o.x + tz * d.x) <= s.x && std::fabs(o.y + tz * d.y) <= s.y)) tz = far;

    // Three tests in turn, a later one replacing an earlier: on equal
    // distances Z wins over Y and Y over X.
    BoxDistance hit{far, -1};
    if (tx <= ty && tx <= tz) hit = {tx, 0};
    if (ty <= tz && ty <= tx) hit = {ty, 1};
    if (tz <= tx && tz <= ty) hit = {tz, 2};
    // The chosen t may be negative (behind the origin): callers reject it,
    // which keeps a ray leaving the box's own surface from hitting it again.
    return hit;
}

// The unit normal of the chosen face, against the ray. For a face nearer
// than far the direction component is not 0; otherwise the normal is never
// read and is left 0.
inline Vec3 BoxNormal(BoxDistance hit, Vec3 d, double far) {
    switch (hit.axis) {
        case 0: return {hit.t < far ? -d.x / std::fabs(d.x) : 0, 0, 0};
        case 1: return {0, hit.t < far ? -d.y / std::fabs(d.y) : 0, 0};
        case 2: return {0, 0, hit.t < far ? -d.z / std::fabs(d.z) : 0};
        default: return {};
    }
}

// The ellipsoid test's distance; meets is false when the discriminant is
// negative (then t is far).
struct EllipsoidDistance {
    double t;
    bool meets;
};

// The ellipsoid test's b = sx·ox·dx + sy·oy·dy + sz·oz·dz: half the slope
// of the surface's equation along the ray at its origin. The prepared scene
// asks it before the whole test (see EllipsoidTestDistance).
inline double EllipsoidSlope(Vec3 o, Vec3 s, Vec3 d) { return s.x * o.x * d.x + s.y * o.y * d.y + s.z * o.z * d.z; }

// o: ray origin relative to the centre; s: the coefficients a, b, c of
// a x² + b y² + c z² = 1; d: direction.
//
// With b >= 0 (b as EllipsoidSlope gives it) the distance is at most 0 or
// not a number, so no search accepts it: -b - √D is a sum of two terms <= 0,
// rounded to a value <= 0, and divided by a > 0 it stays <= 0; t is that
// root or the other one when the other is smaller. (A coefficient underflow
// that makes a = 0 gives -inf, +inf or NaN, none of them accepted either.)
inline EllipsoidDistance EllipsoidTestDistance(Vec3 o, Vec3 s, Vec3 d, double far) {
    // Each square first, then its coefficient: s·(d·d), not (s·d)·d, which
    // rounds differently in the last bit.
    const double a = s.x * (d.x * d.x) + s.y * (d.y * d.y) + s.z * (d.z * d.z);
    const double b = EllipsoidSlope(o, s, d);
    const double c = s.x * (o.x * o.x) + s.y * (o.y * o.y) + s.z * (o.z * o.z) - 1;
    const double discriminant = b * b - a * c;
    if (discriminant < 0) return {far, false};
    const double root = std::sqrt(discriminant);
    const double t1 = (-b - root) / a;
    const double t2 = (-b + root) / a;
    // The smaller root even when negative: a ray leaving the ellipsoid from
    // inside or from its surface does not hit it.
    return {t1 < t2 ? t1 : t2, true};
}

// The outward gradient at distance t, made unit.
inline Vec3 EllipsoidNormal(Vec3 o, Vec3 s, Vec3 d, double t) {
    const Vec3 gradient{s.x * (o.x + t * d.x), s.y * (o.y + t * d.y), s.z * (o.z + t * d.z)};
    return Normalize(gradient);
}

// The material row of a hit on `object` at hitPoint: a fixed row, or the
// checkerboard of rows 0 and 1 in cubic cells whose corners lie at -100 + 4n
// (the cell numbers are floats). A row outside the table is a Failure.
template <class Observer>
const std::array<double, TableColumns>& MaterialOfHit(const Scene& scene,
                                                      const std::array<double, TableColumns>& object, Vec3 hitPoint,
                                                      const ViewBasis& view, Observer& observer) {
    double materialValue = object[Column::Material];
    if (materialValue == CheckeredMaterial) {
        auto cell = [&view](double coordinate) {
            const double v = coordinate + CheckerOffset;
            float c = static_cast<float>(std::floor(std::fabs(v) / view.checkerSize));
            if (v < 0) c += 1;
            return c;
        };
        const float cellX = cell(hitPoint.x), cellY = cell(hitPoint.y), cellZ = cell(hitPoint.z);
        const float sum = cellX + cellY + cellZ;
        if constexpr (Observer::enabled) observer.Checker(cellX, cellY, cellZ, sum);
        // The remainder of the whole cell sum by 2, sign as the sum's: what
        // fmod gives for a whole number (but for the sign of a zero, which
        // the rounding below drops), without its cost per hit.
        materialValue = RoundHalfEven32(sum) % 2;
    }
    const int row = RoundHalfEven32(materialValue);
    if (row < 0 || row >= TableRows) throw Failure("material row out of range");
    const auto& material = scene.materialTable[static_cast<std::size_t>(row)];
    if constexpr (Observer::enabled) observer.Material(row, material);
    return material;
}

inline const std::array<double, TableColumns>& MaterialOfHit(const Scene& scene,
                                                             const std::array<double, TableColumns>& object,
                                                             Vec3 hitPoint, const ViewBasis& view) {
    NoObserver none;
    return MaterialOfHit(scene, object, hitPoint, view, none);
}

// Lights the hit st.hitObject at st.origin with normal st.hitNormal, adds to
// the sums and sets up the reflected ray. blocked(st) tells whether any
// object lies between st.origin and the light (direction view.light,
// hitEpsilon < t < farDistance); st.hitObject and st.hitNormal still say
// which surface the point lies on. The observer hears each step.
template <class ShadowSearch, class Observer>
void ShadeHit(const Scene& scene, const ViewBasis& view, TraceState& st, ShadowSearch&& blocked,
              Observer& observer) {
    const Vec3 hitPoint = st.origin;
    const Vec3 normal = st.hitNormal;

    // 1. Material.
    const auto& material =
        MaterialOfHit(scene, scene.objectTable[static_cast<std::size_t>(st.hitObject)], hitPoint, view, observer);

    // 2. Highlight: the normal against the half-way vector of the light and
    //    the way back to the viewer. The tiny addend keeps the division
    //    defined for a ray running exactly along the light.
    const Vec3 halfway = view.light - st.direction;
    double highlight = Dot(normal, halfway) / (Length(halfway) + HighlightGuard);
    if (highlight < 0) highlight = 0;
    if constexpr (Observer::enabled) observer.HighlightCosine(highlight);
    const int squarings = RoundToInt16(material[Material::Sharpness]);
    for (int i = 0; i < squarings; ++i) {
        highlight = highlight * highlight;
        if constexpr (Observer::enabled) observer.Squaring(highlight);
    }

    // 3. Reflected direction, before the direction is overwritten.
    const double r = -2 * Dot(normal, st.direction);
    const Vec3 reflected = st.direction + r * normal;

    // 4. Diffuse.
    st.direction = view.light;
    double diffuse = Dot(normal, view.light);
    if (diffuse < 0) diffuse = 0;
    if constexpr (Observer::enabled) observer.DiffuseCosine(diffuse);

    // 5. Shadow: any object between the point and the light removes the
    //    diffuse light and the highlight. A point that has neither needs no
    //    search: the shadow could only turn a zero (perhaps -0) into +0, and
    //    a signed zero never reaches a component, because the sums start at
    //    +0 and adding -0 to them changes nothing.
    const bool searched = diffuse != 0 || highlight != 0;
    const bool shadowed = searched && blocked(static_cast<const TraceState&>(st));
    if (shadowed) {
        diffuse = 0;
        highlight = 0;
    }
    if constexpr (Observer::enabled) observer.Shadow(searched, shadowed, static_cast<const TraceState&>(st));

    // 6. Contribution; the ambient part survives in shadow, the highlight is white.
    const double weight = st.weight;
    auto contribution = [&](double colour) {
        return ((material[Material::Diffuse] * diffuse + material[Material::Ambient]) * colour +
                material[Material::Highlight] * highlight) *
               weight;
    };
    const double addRed = contribution(material[Material::Red]);
    const double addGreen = contribution(material[Material::Green]);
    const double addBlue = contribution(material[Material::Blue]);
    st.sumRed = st.sumRed + addRed;
    st.sumGreen = st.sumGreen + addGreen;
    st.sumBlue = st.sumBlue + addBlue;
    if constexpr (Observer::enabled) observer.Adds(material, diffuse, highlight, weight, addRed, addGreen, addBlue, st);

    // 7. Continuation: at most MaxReflections reflected rays per pixel.
    if (material[Material::Mirror] != 0 && st.reflections < MaxReflections) {
        st.continueRay = true;
        st.weight = static_cast<float>(weight * material[Material::Mirror]);
        st.reflections = st.reflections + 1;
        st.direction = reflected;
    } else {
        st.continueRay = false;
    }
    if constexpr (Observer::enabled) observer.Continuation(st);
}

template <class ShadowSearch>
void ShadeHit(const Scene& scene, const ViewBasis& view, TraceState& st, ShadowSearch&& blocked) {
    NoObserver none;
    ShadeHit(scene, view, st, blocked, none);
}

// Traces the primary ray `direction` from the eye and every reflected ray
// after it, and returns the pixel's components. findNearest(st) sets
// st.nearest, st.hitObject and st.hitNormal for the ray (st.origin,
// st.direction), st.nearest staying farDistance when nothing is hit; the
// primary ray is the one with st.reflections == 0. The observer hears each
// pass, each step of its shading and the pixel's sums.
template <class NearestSearch, class ShadowSearch, class Observer>
Rgb TraceRays(const Scene& scene, const ViewBasis& view, Vec3 direction, NearestSearch&& findNearest,
              ShadowSearch&& blocked, Observer& observer) {
    TraceState st;
    st.origin = view.eye;
    st.direction = direction;
    do {
        st.nearest = view.farDistance;
        if constexpr (Observer::enabled) observer.BeginPass(static_cast<const TraceState&>(st));
        findNearest(st);
        if (st.nearest == view.farDistance) break;  // nothing hit: no contribution
        st.origin = st.origin + st.nearest * st.direction;
        if constexpr (Observer::enabled) observer.Hit(static_cast<const TraceState&>(st));
        ShadeHit(scene, view, st, blocked, observer);
    } while (st.continueRay);
    const Rgb colour{ComponentOfSum(st.sumRed), ComponentOfSum(st.sumGreen), ComponentOfSum(st.sumBlue)};
    if constexpr (Observer::enabled) observer.Finish(static_cast<const TraceState&>(st), colour);
    return colour;
}

template <class NearestSearch, class ShadowSearch>
Rgb TraceRays(const Scene& scene, const ViewBasis& view, Vec3 direction, NearestSearch&& findNearest,
              ShadowSearch&& blocked) {
    NoObserver none;
    return TraceRays(scene, view, direction, findNearest, blocked, none);
}

// The plain search: every object in index order, every time. The observer
// hears each object tested for the nearest hit with its distance, and the
// blocker that settles a shadow.
template <class Observer>
Rgb TracePlain(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, Vec3 direction,
               Observer& observer) {
    auto findNearest = [&](TraceState& st) {
        const int objects = scene.objects;
        for (int k = 0; k < objects; ++k) {
            const ObjectHit hit = TestObject(scene, view, switches, k, st.origin, st.direction);
            // Strict on both sides; on equal distances the lower index keeps the hit.
            const bool nearer = LiesInHitRange(hit.t, view.hitEpsilon, st.nearest);
            if (nearer) {
                st.nearest = hit.t;
                st.hitObject = k;
                st.hitNormal = hit.normal;
            }
            if constexpr (Observer::enabled) observer.Candidate(k, hit.t, nearer);
        }
    };
    // The first blocker settles the shadow.
    auto blocked = [&](const TraceState& st) {
        for (int k = 0; k < scene.objects; ++k) {
            const double t = TestObject(scene, view, switches, k, st.origin, view.light).t;
            if (LiesInHitRange(t, view.hitEpsilon, view.farDistance)) {
                if constexpr (Observer::enabled) observer.Blocker(k, t);
                return true;
            }
        }
        return false;
    };
    return TraceRays(scene, view, direction, findNearest, blocked, observer);
}

}  // namespace tessaro::trace_steps
