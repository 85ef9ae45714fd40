// The searches of a PreparedScene: which objects each ray is tested
// against, one ray at a time or a lane type's worth together. Every
// translation unit that makes entry points of them includes this header and
// gets its own copies (an anonymous namespace), made for its own
// instructions: prepared_scene_search.cpp for any x86-64 or other
// processor, search_avx2.cpp for AVX2, search_avx512.cpp for AVX-512. The
// rays traced side by side are in packet_search.inl and
// packet_shading.inl. Internal to the tracer.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "tracer/lane_exact_tests.h"
#include "tracer/lanes.h"
#include "tracer/prepared_scene_data.h"
#include "tracer/terms_observer.h"
#include "tracer/trace_constants.h"
#include "tracer/trace_steps.h"


namespace tessaro::prepared {

using namespace trace_steps;

namespace {


// Searches. Everything from here to the trace entry points is inlined into
// each entry point, so the AVX2 entry point runs all of it with AVX2.

// The acceptance rule of the nearest-hit search. The plain loop visits
// objects in index order and keeps a hit only when it is strictly nearer, so
// it finds the lowest (t, index) among hits with hitEpsilon < t < far. This
// rule finds the same winner in any order of visiting.
inline bool Accepts(double t, int index, const TraceState& st, const ViewBasis& view) {
    return LiesInHitRange(t, view.hitEpsilon, view.farDistance) &&
           (t < st.nearest || (t == st.nearest && index < st.hitObject));
}

inline void Count(std::int64_t* counter) {
    if (counter) ++*counter;
}

// The exact test of one object for the ray (st.origin, st.direction); a hit
// that the rule accepts becomes the nearest. The normal is worked out only
// for an accepted hit, from the same values the plain test uses. With
// `spare`, an ellipsoid whose b is not below 0 is left out: its distance
// cannot be accepted (see EllipsoidTestDistance; b is the test's own value,
// and the coefficients of a culled scene's ellipsoids are above 0, which
// the argument needs). `tests` counts the exact tests made.
inline void TryObject(const PreparedObject& object, TraceState& st, const ViewBasis& view, bool spare,
                      std::int64_t* tests) {
    const Vec3 o = st.origin - object.centre;
    const Vec3 d = st.direction;
    if (object.test == TestKind::Ellipsoid) {
        if (spare && !(EllipsoidSlope(o, object.size, d) < 0)) return;
        Count(tests);
        const EllipsoidDistance hit = EllipsoidTestDistance(o, object.size, d, view.farDistance);
        if (!Accepts(hit.t, object.index, st, view)) return;
        st.nearest = hit.t;
        st.hitObject = object.index;
        st.hitNormal = EllipsoidNormal(o, object.size, d, hit.t);
    } else {
        Count(tests);
        const BoxDistance hit = BoxTestDistance(o, object.size, d, view.farDistance);
        if (!Accepts(hit.t, object.index, st, view)) return;
        st.nearest = hit.t;
        st.hitObject = object.index;
        st.hitNormal = BoxNormal(hit, d, view.farDistance);
    }
}

// Whether the object lies on the ray from point along the light, at
// hitEpsilon < t < far; an ellipsoid spared as in TryObject.
inline bool Blocks(const PreparedObject& object, Vec3 point, const ViewBasis& view, bool spare,
                   std::int64_t* tests) {
    const Vec3 o = point - object.centre;
    if (spare && object.test == TestKind::Ellipsoid && !(EllipsoidSlope(o, object.size, view.light) < 0))
        return false;
    Count(tests);
    const double t = object.test == TestKind::Ellipsoid
                         ? EllipsoidTestDistance(o, object.size, view.light, view.farDistance).t
                         : BoxTestDistance(o, object.size, view.light, view.farDistance).t;
    return LiesInHitRange(t, view.hitEpsilon, view.farDistance);
}

// Whether a ray from `origin` along d that leaves the box through the face
// with the outward unit normal `normal` (the face it was hit on) can be
// spared the box's exact test: it then cannot be accepted.
//
// Let a be the face's axis, σ its side (+1 or -1), g = σ·d_a the outward
// slope, m the box's leaveSlack and ε the hit epsilon; let u = 2^-53.
// Asked: the origin lies on the face's side of the centre (o_a >= 0 for
// σ = +1, o_a < 0 for σ = -1; the box test then takes that face on axis a),
// the test's own numerator e = σ·o_a - s_a (computed as the test does) is at
// least -m, and g is at least leaveSteepness = 8m/ε. Then:
//   - the face distance on axis a is -e/g rounded, at most m/g <= ε/8;
//   - any face distance t_b > ε on another axis fails its face check on
//     axis a: o_a + t_b·d_a lies beyond σ·s_a by t_b·g - 1.01m, less the
//     roundings u·|sum| and u·|s_a|, and with t_b·g > 8m and m >= 2^-40 |s_a|
//     (Build) that stays above 0, so |o_a + t_b·d_a| > s_a;
//   - a distance that is NaN or fails its check becomes the far distance.
// The test returns the least of its three checked distances, so it returns
// a value <= ε or the far distance, and no search accepts either. Where
// the conditions do not hold (a grazing ray, a hit point rounded deeper
// into the box) the test is simply made.
inline bool LeavesBox(const PreparedObject& box, Vec3 origin, Vec3 normal, Vec3 d) {
    const Vec3 o = origin - box.centre;
    double oa, sa, da, side;
    if (normal.x != 0) oa = o.x, sa = box.size.x, da = d.x, side = normal.x;
    else if (normal.y != 0) oa = o.y, sa = box.size.y, da = d.y, side = normal.y;
    else if (normal.z != 0) oa = o.z, sa = box.size.z, da = d.z, side = normal.z;
    else return false;
    if (side > 0) return oa >= 0 && oa - sa >= -box.leaveSlack && da >= box.leaveSteepness;
    return oa < 0 && -(oa + sa) >= -box.leaveSlack && -da >= box.leaveSteepness;
}

// The plain nearest-hit search: every object, in index order.
inline void NearestOfAll(const Data& data, TraceState& st, std::int64_t* tests) {
    for (const PreparedObject& object : data.objects) TryObject(object, st, data.view, data.culls, tests);
}

inline bool BlockedByAny(const Data& data, Vec3 point, std::int64_t* tests) {
    for (const PreparedObject& object : data.objects)
        if (Blocks(object, point, data.view, data.culls, tests)) return true;
    return false;
}

// Primary ray of pixel (px, py): the candidates of its tile, nearest box
// first. A candidate whose eyeDistance is strictly greater than the nearest
// hit cannot win, nor can any after it; one at exactly the nearest distance
// still can, with a lower index.
inline void NearestFromEye(const Data& data, TraceState& st, int px, int py, std::int64_t* tests) {
    const int tile = (py / data.tileHeight) * data.tileColumns + px / data.tileWidth;
    // Plain pointers: the stores into st could otherwise alias the vectors.
    const std::uint16_t* item = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile)];
    const std::uint16_t* end = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile) + 1];
    const double* eyeDistance = data.eyeDistance.data();
    const PixelRect* pixelRects = data.pixelRects.data();
    const PreparedObject* objects = data.objects.data();
    for (; item != end; ++item) {
        if (eyeDistance[*item] > st.nearest) break;
        if (!pixelRects[*item].Contains(px, py)) continue;
        TryObject(objects[*item], st, data.view, true, tests);
    }
}

// One coordinate of a·right + b·up - screenScale·back, lane by lane.
template <class D>
inline D PrimaryAxis(D a, D b, D screenScale, double right, double up, double back) {
    return (a * right + b * up) - screenScale * back;
}

// A ray set up for box tests: the reciprocal of each direction component.
// A component below 1e-300 in size (0 included) gets ±1e300 instead of an
// infinite or overflowing reciprocal, so that no 0 · inf = NaN can arise;
// every box bound is at least 1e-100 away from 0 (see Build), so (bound -
// origin) · 1e300 is then either 0 (the ray runs in the bound's plane,
// outside the object by the margin) or far beyond any t of interest, which
// is what the true, infinite reciprocal gives.
struct SlabRay {
    double ox, oy, oz;
    double ix, iy, iz;
};

inline double Reciprocal(double d) { return std::fabs(d) < 1e-300 ? std::copysign(1e300, d) : 1 / d; }

inline SlabRay SlabRayOf(Vec3 origin, Vec3 d) {
    return {origin.x, origin.y, origin.z, Reciprocal(d.x), Reciprocal(d.y), Reciprocal(d.z)};
}

// The slab test of four boxes: which of them the ray may meet at some t in
// [tMin, tMax] (bit i for box i), and for each a lower bound tNear[i] on
// that t. Per axis the ray is inside a box's slab between its two bound
// planes; the plane it enters first is chosen by the sign of the direction,
// so an empty lane (min +inf, max -inf) enters at +inf, leaves at -inf and
// never meets. No lane produces NaN: a bound minus a finite origin is finite
// or infinite, and the reciprocals are finite and not 0.
// Every lane type does the same IEEE operations (a minimum or maximum
// picks one of its operands), so all give the same answers.
inline unsigned MeetQuadScalar(const BoxQuad& quad, const SlabRay& ray, double tMin, double tMax, double tNear[4]) {
    // The bound each axis enters and leaves by, chosen once for the four.
    const double* enterX = ray.ix < 0 ? quad.maxX : quad.minX;
    const double* leaveX = ray.ix < 0 ? quad.minX : quad.maxX;
    const double* enterY = ray.iy < 0 ? quad.maxY : quad.minY;
    const double* leaveY = ray.iy < 0 ? quad.minY : quad.maxY;
    const double* enterZ = ray.iz < 0 ? quad.maxZ : quad.minZ;
    const double* leaveZ = ray.iz < 0 ? quad.minZ : quad.maxZ;
    unsigned meets = 0;
    for (int lane = 0; lane < 4; ++lane) {
        double entry = tMin, exit = tMax;
        entry = std::max(entry, (enterX[lane] - ray.ox) * ray.ix);
        exit = std::min(exit, (leaveX[lane] - ray.ox) * ray.ix);
        entry = std::max(entry, (enterY[lane] - ray.oy) * ray.iy);
        exit = std::min(exit, (leaveY[lane] - ray.oy) * ray.iy);
        entry = std::max(entry, (enterZ[lane] - ray.oz) * ray.iz);
        exit = std::min(exit, (leaveZ[lane] - ray.oz) * ray.iz);
        tNear[lane] = entry;
        meets |= static_cast<unsigned>(entry <= exit) << lane;
    }
    return meets;
}

// The same over lanes.
template <class L>
inline void Slab(const double* min, const double* max, double origin, double inverse, typename L::Doubles& entry,
                 typename L::Doubles& exit) {
    using D = typename L::Doubles;
    // The bound each axis enters and leaves by, chosen once for the lanes.
    const D enter = lanes::Load<L>(inverse < 0 ? max : min);
    const D leave = lanes::Load<L>(inverse < 0 ? min : max);
    entry = lanes::Max<L>(entry, (enter - origin) * inverse);
    exit = lanes::Min<L>(exit, (leave - origin) * inverse);
}

template <class L>
inline unsigned MeetQuadOf(const BoxQuad& quad, const SlabRay& ray, double tMin, double tMax, double tNear[4]) {
    using D = typename L::Doubles;
    D entry = lanes::Splat<L>(tMin), exit = lanes::Splat<L>(tMax);
    Slab<L>(quad.minX, quad.maxX, ray.ox, ray.ix, entry, exit);
    Slab<L>(quad.minY, quad.maxY, ray.oy, ray.iy, entry, exit);
    Slab<L>(quad.minZ, quad.maxZ, ray.oz, ray.iz, entry, exit);
    for (int lane = 0; lane < 4; ++lane) tNear[lane] = entry[lane];
    return L::Bits(entry <= exit);
}

using MeetQuadFunction = unsigned (*)(const BoxQuad&, const SlabRay&, double, double, double*);

// Reflected ray: box tests on two levels, groups and then their members,
// four at a time, and the ground's box on its own; the objects whose box
// the ray meets are then tested exactly, nearest box entry first, until an
// entry lies beyond the nearest hit. `leaving` is the object the ray leaves
// when its test is spared (SparedObject), else -1; the bounds and boxes of
// its group are then taken without it, so that its box, which holds the
// ray's origin, does not make the group meet every ray that leaves it.
template <MeetQuadFunction MeetQuad>
inline void NearestByBoxes(const Data& data, TraceState& st, int leaving, std::int64_t* tests) {
    const SlabRay ray = SlabRayOf(st.origin, st.direction);
    const double tMin = data.view.hitEpsilon;
    const PreparedObject* objects = data.objects.data();
    const double tMax = data.view.farDistance;
    struct Candidate {
        double tNear;
        int object;
    };
    std::array<Candidate, TableRows> candidates;
    int count = 0;
    if (data.ground >= 0 && data.ground != leaving) {
        double near[4];
        if (MeetQuad(data.quads.ground, ray, tMin, tMax, near) & 1u)
            candidates[static_cast<std::size_t>(count++)] = {near[0], data.ground};
    }
    const BoxQuad* groupBounds = data.quads.bounds.data();
    const BoxQuad* groupBoxes = data.quads.boxes.data();
    const std::array<std::uint16_t, 4>* groupMembers = data.quads.members.data();
    const std::size_t quads = data.quads.bounds.size();
    const int leavingGroup = leaving >= 0 ? data.quads.groupOf[static_cast<std::size_t>(leaving)] : -1;
    const std::size_t leavingQuad = leavingGroup >= 0 ? static_cast<std::size_t>(leavingGroup) / 4 : quads;
    for (std::size_t quad = 0; quad < quads; ++quad) {
        const BoxQuad& bounds =
            quad == leavingQuad ? data.quads.boundsWithout[static_cast<std::size_t>(leaving)] : groupBounds[quad];
        double groupNear[4];
        for (unsigned groups = MeetQuad(bounds, ray, tMin, tMax, groupNear); groups != 0; groups &= groups - 1) {
            const std::size_t group = quad * 4 + static_cast<std::size_t>(std::countr_zero(groups));
            const BoxQuad& boxes = static_cast<int>(group) == leavingGroup
                                       ? data.quads.boxesWithout[static_cast<std::size_t>(leaving)]
                                       : groupBoxes[group];
            double boxNear[4];
            for (unsigned met = MeetQuad(boxes, ray, tMin, tMax, boxNear); met != 0; met &= met - 1) {
                const auto lane = static_cast<std::size_t>(std::countr_zero(met));
                candidates[static_cast<std::size_t>(count++)] = {boxNear[lane], groupMembers[group][lane]};
            }
        }
    }
    for (int i = 1; i < count; ++i) {
        const Candidate c = candidates[static_cast<std::size_t>(i)];
        int j = i;
        for (; j > 0 && candidates[static_cast<std::size_t>(j - 1)].tNear > c.tNear; --j)
            candidates[static_cast<std::size_t>(j)] = candidates[static_cast<std::size_t>(j - 1)];
        candidates[static_cast<std::size_t>(j)] = c;
    }
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates[static_cast<std::size_t>(i)];
        if (c.tNear > st.nearest) break;
        TryObject(objects[c.object], st, data.view, true, tests);
    }
}

// Shadow ray from point: any blocker decides. Only the objects listed in
// the point's grid cell can lie on the line through it along the light, and
// of those only the ones that reach further along the light than the point.
inline bool BlockedInGrid(const Data& data, Vec3 point, int leaving, std::int64_t* tests) {
    // A point beyond the grid's edge counts to the edge cell: the mapping
    // stays monotone, which is all the lists rely on.
    const int u = CellOf((Dot(point, data.gridU) - data.gridU0) * data.gridScale, data.gridColumns);
    const int v = CellOf((Dot(point, data.gridV) - data.gridV0) * data.gridScale, data.gridRows);
    const std::size_t cell = static_cast<std::size_t>(v) * static_cast<std::size_t>(data.gridColumns) +
                             static_cast<std::size_t>(u);
    const double along = Dot(point, data.view.light);
    const std::uint16_t* item = data.cellLists.items.data() + data.cellLists.start[cell];
    const std::uint16_t* end = data.cellLists.items.data() + data.cellLists.start[cell + 1];
    const double* lightReach = data.lightReach.data();
    const Bounds* windows = data.shadowWindow.data();
    const PreparedObject* objects = data.objects.data();
    for (; item != end; ++item) {
        // The list runs from the farthest reach down: no object from here
        // on reaches the point.
        if (lightReach[*item] < along) break;
        if (*item == leaving) continue;
        const Bounds& w = windows[*item];
        if (point.x < w.min.x || point.x > w.max.x || point.y < w.min.y || point.y > w.max.y || point.z < w.min.z ||
            point.z > w.max.z)
            continue;
        if (Blocks(objects[*item], point, data.view, true, tests)) return true;
    }
    return false;
}

// The prepared object that a ray from `origin` along d leaves, when its
// exact test cannot be accepted (a box: LeavesBox; an ellipsoid: b not
// below 0, as TryObject spares it), else -1. hitObject (a table row) and
// normal are the hit the ray starts from.
inline int SparedObject(const Data& data, int hitObject, Vec3 origin, Vec3 normal, Vec3 d) {
    const int k = data.preparedOf[static_cast<std::size_t>(hitObject)];
    if (k < 0) return -1;
    const PreparedObject& object = data.objects[static_cast<std::size_t>(k)];
    if (object.test == TestKind::Ellipsoid) return EllipsoidSlope(origin - object.centre, object.size, d) < 0 ? -1 : k;
    return LeavesBox(object, origin, normal, d) ? k : -1;
}

// Whether pixel (px, py)'s primary rays take the screen tiles.
inline bool OnScreen(const Data& data, int px, int py) {
    return data.tiles && px >= 0 && px < data.width && py >= 0 && py < data.height;
}

// Traces the point (x, y) in pixel (px, py). With `primary`, the primary
// ray's search is already made: its direction, nearest, hitObject and
// hitNormal are taken over, and the ray was counted.
// The observer hears the trace as TraceRays tells it.
template <MeetQuadFunction MeetQuad, class Observer>
inline Rgb TraceCulled(const Data& data, int px, int py, double x, double y, TraceCounts* counts,
                       const TraceState* primary, Observer& observer) {
    const Vec3 direction = primary ? primary->direction : PrimaryRay(data.view, x, y, data.width, data.height);
    const bool onScreen = OnScreen(data, px, py);
    auto findNearest = [&](TraceState& st) {
        // A ray with a value that is not finite takes the plain loop, as
        // does a pixel outside the picture.
        if (st.reflections == 0) {
            if (primary) {
                st.nearest = primary->nearest;
                st.hitObject = primary->hitObject;
                st.hitNormal = primary->hitNormal;
                return;
            }
            if (counts) ++counts->primaryRays;
            std::int64_t* tests = counts ? &counts->primaryTests : nullptr;
            if (onScreen && Finite(st.direction))
                NearestFromEye(data, st, px, py, tests);
            else
                NearestOfAll(data, st, tests);
        } else {
            if (counts) ++counts->reflectedRays;
            std::int64_t* tests = counts ? &counts->reflectedTests : nullptr;
            if (Finite(st.origin) && Finite(st.direction))
                NearestByBoxes<MeetQuad>(data, st, SparedObject(data, st.hitObject, st.origin, st.hitNormal, st.direction), tests);
            else
                NearestOfAll(data, st, tests);
        }
    };
    auto blocked = [&](const TraceState& st) {
        if (counts) ++counts->shadowRays;
        std::int64_t* tests = counts ? &counts->shadowTests : nullptr;
        if (!Finite(st.origin)) return BlockedByAny(data, st.origin, tests);
        return BlockedInGrid(data, st.origin, SparedObject(data, st.hitObject, st.origin, st.hitNormal, data.view.light), tests);
    };
    return TraceRays(data.scene, data.view, direction, findNearest, blocked, observer);
}

template <MeetQuadFunction MeetQuad>
inline Rgb TraceCulled(const Data& data, int px, int py, double x, double y, TraceCounts* counts,
                       const TraceState* primary = nullptr) {
    NoObserver none;
    return TraceCulled<MeetQuad>(data, px, py, x, y, counts, primary, none);
}

// Four primary rays at once, one ray after another: the rays of four
// neighbouring pixels of a row (or the same sample of each), all from the
// eye and all in one screen tile, for the portable search. They walk the
// tile's candidates together, and each ray tests a candidate as
// NearestFromEye does (TryObject), so it ends with the hit it would have
// found alone.

// The primary rays of the lanes in `lanes` (pixels px + i, py, one tile,
// st[i].origin the eye): NearestFromEye for each. A lane leaves once the
// next candidate's eyeDistance is beyond its nearest hit.
inline void NearestFromEyeFour(const Data& data, TraceState* st, int px, int py, unsigned lanes,
                               std::int64_t* tests) {
    const int first = std::countr_zero(lanes);
    const int tile = (py / data.tileHeight) * data.tileColumns + (px + first) / data.tileWidth;
    const std::uint16_t* item = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile)];
    const std::uint16_t* end = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile) + 1];
    const double* eyeDistance = data.eyeDistance.data();
    const PixelRect* pixelRects = data.pixelRects.data();
    const PreparedObject* objects = data.objects.data();
    const ViewBasis& view = data.view;
    for (; item != end && lanes != 0; ++item) {
        for (int lane = 0; lane < 4; ++lane)
            if (eyeDistance[*item] > st[lane].nearest) lanes &= ~(1u << lane);
        // The lanes px .. px + 3 that the object's pixel rectangle holds.
        const PixelRect& rect = pixelRects[*item];
        if (py < rect.top || py > rect.bottom) continue;
        const int low = std::max(rect.left - px, 0), high = std::min(rect.right - px, 3);
        if (low > high) continue;
        for (unsigned rest = lanes & ((2u << high) - 1) & ~((1u << low) - 1); rest != 0; rest &= rest - 1)
            TryObject(objects[*item], st[std::countr_zero(rest)], view, true, tests);
    }
}

// Four points (x[i], y) in pixels (px + i, py), lane i traced when bit i of
// `lanes` is set, the portable way. The lanes whose pixel lies on the
// picture in the first such lane's tile, with a finite primary ray, search
// from the eye together (NearestFromEyeFour) and each goes on alone from
// its hit; every other lane is traced alone from the start.
inline void TraceFourScalar(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                            TraceCounts* counts) {
    TraceState st[4];
    unsigned together = 0;
    int tileColumn = -1;
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        const int pixel = px + lane;
        st[lane].origin = data.view.eye;
        st[lane].direction = PrimaryRay(data.view, x[lane], y, data.width, data.height);
        st[lane].nearest = data.view.farDistance;
        if (!OnScreen(data, pixel, py) || !Finite(st[lane].direction)) continue;
        if (tileColumn < 0) tileColumn = pixel / data.tileWidth;
        if (pixel / data.tileWidth == tileColumn) together |= 1u << lane;
    }
    if (together != 0) {
        if (counts) counts->primaryRays += std::popcount(together);
        NearestFromEyeFour(data, st, px, py, together, counts ? &counts->primaryTests : nullptr);
    }
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = TraceCulled<MeetQuadScalar>(data, px + lane, py, x[lane], y, counts,
                                                (together >> lane & 1u) ? &st[lane] : nullptr);
    }
}

#include "tracer/packet_search.inl"
#include "tracer/packet_shading.inl"

// The lanes of a packet at their primary hits (SearchPacketFromEye) go on
// together (TracePacket). Should any of them fail (a material row out of
// range, a rounding out of range), they are traced again one at a time from
// those hits, so that the failure is the one a lane traced alone meets first.
template <class L>
inline void TracePacketFromHits(const Data& data, const RayPacket<L>& p, int px, int py, const double* x, double y,
                                unsigned lanes, Rgb* out, TraceCounts* counts) {
    try {
        TracePacket<L>(data, p, lanes, out, counts);
    } catch (const Failure&) {
        for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            const TraceState st = LaneState<L>(p, lane);
            out[lane] = TraceCulled<MeetQuadOf<typename L::Quads>>(data, px + lane, py, x[lane], y, counts, &st);
        }
    }
}

// A row's RowLanes points, W at a time: `Lanes` traces W of them.
template <int W, void (*Lanes)(const Data&, int, int, const double*, double, unsigned, Rgb*, TraceCounts*)>
inline void TraceRowBy(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                       TraceCounts* counts) {
    for (int first = 0; first < PreparedScene::RowLanes; first += W) {
        const unsigned part = lanes >> first & ((1u << W) - 1);
        if (part != 0) Lanes(data, px + first, py, x + first, y, part, out + first, counts);
    }
}

// The entry points of the culled search in the lanes of L, for the file
// built for L's instructions: a row L::Width pixels at a time, a lone ray
// and the terms with L's box lanes.
template <class L>
[[gnu::flatten]] Rgb TraceIn(const Data& data, int px, int py, double x, double y, TraceCounts* counts) {
    return TraceCulled<MeetQuadOf<typename L::Quads>>(data, px, py, x, y, counts);
}

// The colours of L::Width points: SearchPacketFromEye, going on by TracePacketFromHits.
template <class L>
inline void TracePacketLanes(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                             TraceCounts* counts) {
    SearchPacketFromEye<L>(
        data, px, py, x, y, lanes, counts,
        [&](const RayPacket<L>& p, unsigned together) {
            TracePacketFromHits<L>(data, p, px, py, x, y, together, out, counts);
        },
        [&](int lane) {
            out[lane] = TraceIn<L>(data, px + lane, py, x[lane], y, counts);
        });
}

template <class L>
[[gnu::flatten]] void TraceRowIn(const Data& data, int px, int py, const double* x, double y, unsigned lanes,
                                 Rgb* out, TraceCounts* counts) {
    TraceRowBy<L::Width, TracePacketLanes<L>>(data, px, py, x, y, lanes, out, counts);
}

template <class L>
[[gnu::flatten]] void TermsIn(const Data& data, int px, int py, PixelTerms& terms) {
    TermsObserver observer(terms);
    TraceCulled<MeetQuadOf<typename L::Quads>>(data, px, py, px, py, nullptr, nullptr, observer);
}

// The terms of the pixels (px + i, py) of the lanes in `lanes`, L::Width of
// them: searched from the eye together and traced on together
// (TracePacket, adding up LaneTerms), each lane as TermsIn would trace it.
// Should any of them fail, they are traced again one at a time, so that
// the failure is the one a lane traced alone meets first.
template <class L>
inline void TermsLanes(const Data& data, int px, int py, unsigned lanes, PixelTerms* out) {
    constexpr int W = L::Width;
    double x[static_cast<std::size_t>(W)];
    for (int lane = 0; lane < W; ++lane) x[lane] = px + lane;
    auto alone = [&](int lane) {
        out[lane] = {};
        TermsIn<L>(data, px + lane, py, out[lane]);
    };
    auto fromHits = [&](const RayPacket<L>& p, unsigned together) {
        LaneTerms<L> terms;
        Rgb colours[static_cast<std::size_t>(W)];
        try {
            TracePacket<L>(data, p, together, colours, nullptr, terms);
        } catch (const Failure&) {
            for (unsigned rest = together; rest != 0; rest &= rest - 1) alone(std::countr_zero(rest));
            return;
        }
        for (unsigned rest = together; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            PixelTerms& t = out[lane];
            t = {};
            for (std::size_t c = 0; c < 3; ++c) {
                t.ambient[c] = terms.ambient[c][lane];
                t.diffuse[c] = terms.diffuse[c][lane];
                t.highlight[c] = terms.highlight[c][lane];
                t.reflection[c] = terms.reflection[c][lane];
            }
            if (p.nearest[lane] == data.view.farDistance) continue;  // nothing hit
            t.object = static_cast<int>(p.hit[lane]);
            t.distance = p.nearest[lane];
            t.normal = {p.nx[lane], p.ny[lane], p.nz[lane]};
            t.shadow = !(terms.searched >> lane & 1u)  ? ShadowState::TurnedAway
                       : (terms.shadowed >> lane & 1u) ? ShadowState::Shadowed
                                                       : ShadowState::Lit;
        }
    };
    SearchPacketFromEye<L>(data, px, py, x, py, lanes, nullptr, fromHits, alone);
}

template <class L>
[[gnu::flatten]] void TermsRowIn(const Data& data, int px, int py, unsigned lanes, PixelTerms* out) {
    for (int first = 0; first < PreparedScene::RowLanes; first += L::Width) {
        const unsigned part = lanes >> first & ((1u << L::Width) - 1);
        if (part != 0) TermsLanes<L>(data, px + first, py, part, out + first);
    }
}

template <class L>
SearchEntries EntriesIn() {
    return {TraceIn<L>, TraceRowIn<L>, TermsIn<L>, TermsRowIn<L>};
}

}  // namespace

}  // namespace tessaro::prepared
