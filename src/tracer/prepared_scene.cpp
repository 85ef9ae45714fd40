#include "tracer/prepared_scene.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "tracer/trace_steps.h"

// The AVX2 path: x86-64 with GCC or Clang. Elsewhere only the portable path
// is built.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARO_AVX2_PATH 1
#include <immintrin.h>
#else
#define TESSARO_AVX2_PATH 0
#endif

namespace tessaro {

using namespace trace_steps;

TraceCounts& TraceCounts::operator+=(const TraceCounts& other) {
    primaryRays += other.primaryRays;
    reflectedRays += other.reflectedRays;
    shadowRays += other.shadowRays;
    primaryTests += other.primaryTests;
    reflectedTests += other.reflectedTests;
    shadowTests += other.shadowTests;
    return *this;
}

namespace {

// A switched-on object with what its exact test needs.
struct PreparedObject {
    Vec3 centre;
    Vec3 size;
    TestKind test = TestKind::Box;
    int index = 0;  // row of the object table
    // A box: how far inside its face a ray leaving it may start, and how
    // steeply at least it must leave, for its exact test to be skipped
    // (LeavesBox). Infinite: never skipped.
    double leaveSlack = 0, leaveSteepness = INFINITY;
};

struct Bounds {
    Vec3 min, max;
};

struct PixelRect {
    int left, right, top, bottom;  // inclusive

    bool Contains(int px, int py) const { return px >= left && px <= right && py >= top && py <= bottom; }
};

// Four boxes, coordinate by coordinate. An unused lane holds the empty box
// min = +inf, max = -inf, which no ray meets.
struct alignas(32) BoxQuad {
    double minX[4], minY[4], minZ[4], maxX[4], maxY[4], maxZ[4];
};

// One list of prepared objects per cell of a grid, stored back to back.
struct CellLists {
    std::vector<std::uint32_t> start;  // cell c holds items[start[c] .. start[c + 1])
    std::vector<std::uint16_t> items;
};

}  // namespace

struct PreparedScene::Data {
    Scene scene;
    ViewBasis view;
    ObjectSwitches switches;
    int width = 0, height = 0;
    bool culls = false;
    // Traces the point (x, y), which lies in pixel (px, py): |x - px| and
    // |y - py| are at most 1/2. The pixel chooses the screen tile.
    Rgb (*trace)(const Data&, int px, int py, double x, double y, TraceCounts* counts) = nullptr;
    // Traces the points (x[i], y) of lanes i in `lanes` (bits 0-3), which lie
    // in pixels (px + i, py), into out[i]: each as trace would.
    void (*traceFour)(const Data&, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                      TraceCounts* counts) = nullptr;
    bool avx2 = false;

    std::vector<PreparedObject> objects;  // switched-on objects in index order
    std::vector<int> preparedOf;          // per table row: its place in objects, or -1
    std::vector<Bounds> bounds;           // their enlarged boxes

    // Primary rays: screen tiles, each listing the objects whose box may
    // cover one of its pixels, sorted by eyeDistance.
    bool tiles = false;
    int tileWidth = 16, tileHeight = 4, tileColumns = 0, tileRows = 0;
    std::vector<double> eyeDistance;  // per object: no hit from the eye is nearer
    std::vector<PixelRect> pixelRects;  // per object: the pixels whose ray may meet its box
    CellLists tileLists;

    // Reflected rays: groups of up to four objects, group g's bounds in
    // lane g % 4 of groupBounds[g / 4], its members' boxes in groupBoxes[g].
    // The ground (object 0 as a box) is in no group: it would make its
    // group's bounds cover most of the scene. Its box is tested on its own.
    std::vector<BoxQuad> groupBounds;
    std::vector<BoxQuad> groupBoxes;
    std::vector<std::array<std::uint16_t, 4>> groupMembers;
    int ground = -1;     // its place in objects, or -1
    BoxQuad groundQuad;  // its box in lane 0
    // Per object in a group: its group's place, and the group's bounds and
    // boxes without it, for the rays that leave it.
    std::vector<int> groupOf;
    std::vector<BoxQuad> boundsWithout;  // the quad holding its group's bounds
    std::vector<BoxQuad> boxesWithout;   // its group's boxes, its own lane empty

    // Shadow rays: a grid over the plane across the light, coordinates
    // (p · gridU, p · gridV); each cell lists the objects whose box's
    // shadow column crosses it.
    Vec3 gridU, gridV;
    double gridU0 = 0, gridV0 = 0, gridScale = 1;
    int gridColumns = 0, gridRows = 0;
    CellLists cellLists;
    std::vector<double> lightReach;  // per object: max of p · light over its box
    // Per object: where a point must lie, axis by axis, for a ray from it
    // along the light to meet the object's box.
    std::vector<Bounds> shadowWindow;

    // Shading four rays at once: per object table row the material row it
    // always takes, -1 where it is checkered, -2 where MaterialOfHit would
    // fail; per material row how often its highlight is squared, -1 where
    // the rounding would fail.
    std::array<int, TableRows> fixedMaterial{};
    std::array<int, TableRows> squarings{};
};

namespace {

using Data = PreparedScene::Data;

// x · 0 is 0 for finite x and NaN for an infinity or NaN.
bool Finite(Vec3 v) { return v.x * 0 + v.y * 0 + v.z * 0 == 0; }

// Cell index of a coordinate already scaled to cells, clamped to 0..cells-1.
int CellOf(double scaled, int cells) {
    if (!(scaled >= 0)) return 0;
    if (scaled >= cells) return cells - 1;
    return static_cast<int>(scaled);
}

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

// Four primary rays at once: the rays of four neighbouring pixels of a row
// (or the same sample of each), all from the eye and all in one screen
// tile. They walk the tile's candidates together, each object's exact test
// is made for the four in one go, and each ray keeps or drops its lane's
// result by NearestFromEye's own rules, so it ends with the hit it would
// have found alone.

// Four ray directions, coordinate by coordinate.
struct alignas(32) FourDirections {
    double x[4], y[4], z[4];
};

// One object's exact test for four rays from one origin: the distance and
// the chosen face's axis of a box, each as the one-ray test gives it, and
// the lanes whose test counts: all but those of an ellipsoid whose slope b
// (EllipsoidSlope) is not below 0, which TryObject spares.
struct alignas(32) FourDistances {
    double t[4];
    int axis[4];
    unsigned tested = 0;
};

// o: the origin relative to the object's centre, the same for every lane.
inline void FourDistancesScalar(const PreparedObject& object, Vec3 o, const FourDirections& d, double far,
                                FourDistances& out) {
    out.tested = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const Vec3 direction{d.x[lane], d.y[lane], d.z[lane]};
        if (object.test == TestKind::Ellipsoid) {
            if (EllipsoidSlope(o, object.size, direction) < 0) out.tested |= 1u << lane;
            out.t[lane] = EllipsoidTestDistance(o, object.size, direction, far).t;
        } else {
            out.tested |= 1u << lane;
            const BoxDistance hit = BoxTestDistance(o, object.size, direction, far);
            out.t[lane] = hit.t;
            out.axis[lane] = hit.axis;
        }
    }
}

#if TESSARO_AVX2_PATH
// The AVX2 forms of BoxTestDistance and EllipsoidTestDistance, one ray per
// lane: every lane does the one-ray test's IEEE operations in its order (a
// blend picks one of two results, as the branch would).
[[gnu::target("avx2")]] inline __m256d AbsAvx2(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// Lanes where p <= q and p <= r.
[[gnu::target("avx2")]] inline __m256d AtMostAvx2(__m256d p, __m256d q, __m256d r) {
    return _mm256_and_pd(_mm256_cmp_pd(p, q, _CMP_LE_OQ), _mm256_cmp_pd(p, r, _CMP_LE_OQ));
}

[[gnu::target("avx2")]] inline __m256d Splat(double x) { return _mm256_set1_pd(x); }

[[gnu::target("avx2")]] inline __m256d Select(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
}

[[gnu::target("avx2")]] inline __m256d Negate(__m256d v) { return _mm256_xor_pd(v, _mm256_set1_pd(-0.0)); }

// Dot(a, b) lane by lane: (ax·bx + ay·by) + az·bz.
[[gnu::target("avx2")]] inline __m256d DotAvx2(__m256d ax, __m256d ay, __m256d az, __m256d bx, __m256d by,
                                               __m256d bz) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ax, bx), _mm256_mul_pd(ay, by)), _mm256_mul_pd(az, bz));
}

// The mask of the lanes in `lanes` (bits 0-3).
[[gnu::target("avx2")]] inline __m256d MaskOf(unsigned lanes) {
    const __m256i bits = _mm256_set_epi64x(8, 4, 2, 1);
    const __m256i set = _mm256_and_si256(_mm256_set1_epi64x(lanes), bits);
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(set, bits));
}

[[gnu::target("avx2")]] inline unsigned BitsOf(__m256d mask) {
    return static_cast<unsigned>(_mm256_movemask_pd(mask));
}

// The face distance on one axis, each lane from its own origin
// coordinate: far where da = 0, else -(oa ± sa) / da, the face on the
// origin's side.
[[gnu::target("avx2")]] inline __m256d FaceDistanceLanes(__m256d oa, __m256d sa, __m256d da, __m256d far) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d numerator =
        Select(_mm256_cmp_pd(oa, zero, _CMP_LT_OQ), Negate(_mm256_add_pd(oa, sa)), Negate(_mm256_sub_pd(oa, sa)));
    return Select(_mm256_cmp_pd(da, zero, _CMP_EQ_OQ), far, _mm256_div_pd(numerator, da));
}

// t where |ob + t·db| <= sb and |oc + t·dc| <= sc, else far.
[[gnu::target("avx2")]] inline __m256d FaceCheckLanes(__m256d t, __m256d ob, __m256d sb, __m256d db, __m256d oc,
                                                      __m256d sc, __m256d dc, __m256d far) {
    const __m256d pb = AbsAvx2(_mm256_add_pd(ob, _mm256_mul_pd(t, db)));
    const __m256d pc = AbsAvx2(_mm256_add_pd(oc, _mm256_mul_pd(t, dc)));
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(pb, sb, _CMP_LE_OQ), _mm256_cmp_pd(pc, sc, _CMP_LE_OQ));
    return Select(inside, t, far);
}

// One object's exact test for four rays, each from its own origin
// (o: origin minus the object's centre): BoxTestDistance or
// EllipsoidTestDistance lane by lane. `tested` is the lanes asked, less an
// ellipsoid's lanes whose b is not below 0: those are spared, as in
// TryObject, for their distance cannot be accepted. A box's chosen face is
// the axis mask that holds the lane.
struct PacketDistance {
    __m256d t, tested;
    __m256d axisX, axisY, axisZ;
};

[[gnu::target("avx2")]] inline PacketDistance DistancesOf(const PreparedObject& object, __m256d ox, __m256d oy,
                                                         __m256d oz, __m256d dx, __m256d dy, __m256d dz,
                                                         __m256d far, __m256d tested) {
    const __m256d sx = Splat(object.size.x), sy = Splat(object.size.y), sz = Splat(object.size.z);
    const __m256d zero = _mm256_setzero_pd();
    if (object.test == TestKind::Ellipsoid) {
        const __m256d b = DotAvx2(_mm256_mul_pd(sx, ox), _mm256_mul_pd(sy, oy), _mm256_mul_pd(sz, oz), dx, dy, dz);
        tested = _mm256_and_pd(tested, _mm256_cmp_pd(b, zero, _CMP_LT_OQ));
        if (BitsOf(tested) == 0) return {far, tested, zero, zero, zero};
        const __m256d a = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(sx, _mm256_mul_pd(dx, dx)),
                                                      _mm256_mul_pd(sy, _mm256_mul_pd(dy, dy))),
                                        _mm256_mul_pd(sz, _mm256_mul_pd(dz, dz)));
        const __m256d c = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(sx, _mm256_mul_pd(ox, ox)),
                                                                    _mm256_mul_pd(sy, _mm256_mul_pd(oy, oy))),
                                                      _mm256_mul_pd(sz, _mm256_mul_pd(oz, oz))),
                                        Splat(1));
        const __m256d discriminant = _mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(a, c));
        const __m256d root = _mm256_sqrt_pd(discriminant);
        const __m256d minusB = Negate(b);
        const __m256d t1 = _mm256_div_pd(_mm256_sub_pd(minusB, root), a);
        const __m256d t2 = _mm256_div_pd(_mm256_add_pd(minusB, root), a);
        const __m256d t = Select(_mm256_cmp_pd(t1, t2, _CMP_LT_OQ), t1, t2);
        return {Select(_mm256_cmp_pd(discriminant, zero, _CMP_LT_OQ), far, t), tested, zero, zero, zero};
    }
    const __m256d tx = FaceCheckLanes(FaceDistanceLanes(ox, sx, dx, far), oy, sy, dy, oz, sz, dz, far);
    const __m256d ty = FaceCheckLanes(FaceDistanceLanes(oy, sy, dy, far), oz, sz, dz, ox, sx, dx, far);
    const __m256d tz = FaceCheckLanes(FaceDistanceLanes(oz, sz, dz, far), ox, sx, dx, oy, sy, dy, far);
    // Later tests replace earlier ones, as in BoxTestDistance.
    const __m256d xWins = AtMostAvx2(tx, ty, tz), yWins = AtMostAvx2(ty, tz, tx), zWins = AtMostAvx2(tz, tx, ty);
    return {Select(zWins, tz, Select(yWins, ty, Select(xWins, tx, far))), tested,
            _mm256_andnot_pd(_mm256_or_pd(yWins, zWins), xWins), _mm256_andnot_pd(zWins, yWins), zWins};
}

// Four rays from one origin: DistancesOf with the origin in every lane.
[[gnu::target("avx2")]] inline void FourDistancesAvx2(const PreparedObject& object, Vec3 o, const FourDirections& d,
                                                      double far, FourDistances& out) {
    const PacketDistance hit = DistancesOf(object, Splat(o.x), Splat(o.y), Splat(o.z), _mm256_load_pd(d.x),
                                           _mm256_load_pd(d.y), _mm256_load_pd(d.z), Splat(far), MaskOf(0xFu));
    _mm256_store_pd(out.t, hit.t);
    out.tested = BitsOf(hit.tested);
    if (object.test == TestKind::Ellipsoid) return;
    const unsigned onX = BitsOf(hit.axisX), onY = BitsOf(hit.axisY), onZ = BitsOf(hit.axisZ);
    for (int lane = 0; lane < 4; ++lane)
        out.axis[lane] = (onZ >> lane & 1) ? 2 : (onY >> lane & 1) ? 1 : (onX >> lane & 1) ? 0 : -1;
}
#endif

using FourDistancesFunction = void (*)(const PreparedObject&, Vec3, const FourDirections&, double, FourDistances&);

// The primary rays' directions through the points (x[i], y) of the
// picture: PrimaryRay for each.
inline void PrimaryRaysScalar(const Data& data, const double* x, double y, Vec3* directions) {
    for (int lane = 0; lane < 4; ++lane) directions[lane] = PrimaryRay(data.view, x[lane], y, data.width, data.height);
}

#if TESSARO_AVX2_PATH
// One coordinate of a·right + b·up - screenScale·back, lane by lane.
[[gnu::target("avx2")]] inline __m256d PrimaryAxisAvx2(__m256d a, double b, double screenScale, double right,
                                                       double up, double back) {
    return _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(a, _mm256_set1_pd(right)), _mm256_set1_pd(b * up)),
                         _mm256_set1_pd(screenScale * back));
}

// PrimaryRay's operations in its order, lane by lane; b is the same for the four.
[[gnu::target("avx2")]] inline void PrimaryRaysAvx2(const Data& data, const double* x, double y, Vec3* directions) {
    const ViewBasis& view = data.view;
    const __m256d a = _mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(x), _mm256_set1_pd(data.width / 2.0)),
                                    _mm256_set1_pd(99));
    const double b = (data.height / 2.0 - y) / 99;
    const double s = view.screenScale;
    const __m256d dx = PrimaryAxisAvx2(a, b, s, view.right.x, view.up.x, view.back.x);
    const __m256d dy = PrimaryAxisAvx2(a, b, s, view.right.y, view.up.y, view.back.y);
    const __m256d dz = PrimaryAxisAvx2(a, b, s, view.right.z, view.up.z, view.back.z);
    const __m256d length = _mm256_sqrt_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
    alignas(32) double out[3][4];
    _mm256_store_pd(out[0], _mm256_div_pd(dx, length));
    _mm256_store_pd(out[1], _mm256_div_pd(dy, length));
    _mm256_store_pd(out[2], _mm256_div_pd(dz, length));
    for (int lane = 0; lane < 4; ++lane) directions[lane] = {out[0][lane], out[1][lane], out[2][lane]};
}
#endif

using PrimaryRaysFunction = void (*)(const Data&, const double*, double, Vec3*);

// The primary rays of the lanes in `lanes` (pixels px + i, py, one tile,
// st[i].origin the eye): NearestFromEye for each, four at a time. A lane
// leaves once the next candidate's eyeDistance is beyond its nearest hit.
template <FourDistancesFunction Distances>
inline void NearestFromEyeFour(const Data& data, TraceState* st, int px, int py, unsigned lanes,
                               std::int64_t* tests) {
    FourDirections d;
    const int first = std::countr_zero(lanes);
    for (int lane = 0; lane < 4; ++lane) {
        // A lane not traced copies a traced one, so that it computes nothing odd.
        const Vec3 direction = st[(lanes >> lane & 1) ? lane : first].direction;
        d.x[lane] = direction.x;
        d.y[lane] = direction.y;
        d.z[lane] = direction.z;
    }
    const Vec3 eye = st[first].origin;
    const int tile = (py / data.tileHeight) * data.tileColumns + (px + first) / data.tileWidth;
    const std::uint16_t* item = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile)];
    const std::uint16_t* end = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile) + 1];
    const double* eyeDistance = data.eyeDistance.data();
    const PixelRect* pixelRects = data.pixelRects.data();
    const PreparedObject* objects = data.objects.data();
    const ViewBasis& view = data.view;
    double nearest[4];
    for (int lane = 0; lane < 4; ++lane) nearest[lane] = st[lane].nearest;
    for (; item != end && lanes != 0; ++item) {
        for (int lane = 0; lane < 4; ++lane)
            if (eyeDistance[*item] > nearest[lane]) lanes &= ~(1u << lane);
        // The lanes px .. px + 3 that the object's pixel rectangle holds.
        const PixelRect& rect = pixelRects[*item];
        if (py < rect.top || py > rect.bottom) continue;
        const int low = std::max(rect.left - px, 0), high = std::min(rect.right - px, 3);
        if (low > high) continue;
        const unsigned wanted = lanes & ((2u << high) - 1) & ~((1u << low) - 1);
        if (wanted == 0) continue;
        const PreparedObject& object = objects[*item];
        const Vec3 o = eye - object.centre;
        FourDistances hit;
        Distances(object, o, d, view.farDistance, hit);
        for (unsigned rest = wanted; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            TraceState& ray = st[lane];
            // As TryObject: an ellipsoid whose b is not below 0 is spared.
            if (!(hit.tested >> lane & 1u)) continue;
            Count(tests);
            const double t = hit.t[lane];
            if (!Accepts(t, object.index, ray, view)) continue;
            ray.nearest = nearest[lane] = t;
            ray.hitObject = object.index;
            ray.hitNormal = object.test == TestKind::Ellipsoid
                                ? EllipsoidNormal(o, object.size, ray.direction, t)
                                : BoxNormal({t, hit.axis[lane]}, ray.direction, view.farDistance);
        }
    }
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
//
// Each version does the same IEEE operations lane by lane (a minimum or
// maximum picks one of its operands), so all give the same answers.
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

#if TESSARO_AVX2_PATH
// All four lanes at once. (A lambda would not take on the target.)
[[gnu::target("avx2")]] inline void SlabAvx2(const double* min, const double* max, double o, double inverse,
                                             __m256d& entry, __m256d& exit) {
    const __m256d origin = _mm256_set1_pd(o), scale = _mm256_set1_pd(inverse);
    const __m256d low = _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(inverse < 0 ? max : min), origin), scale);
    const __m256d high = _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(inverse < 0 ? min : max), origin), scale);
    entry = _mm256_max_pd(entry, low);
    exit = _mm256_min_pd(exit, high);
}

[[gnu::target("avx2")]] inline unsigned MeetQuadAvx2(const BoxQuad& quad, const SlabRay& ray, double tMin,
                                                     double tMax, double tNear[4]) {
    __m256d entry = _mm256_set1_pd(tMin), exit = _mm256_set1_pd(tMax);
    SlabAvx2(quad.minX, quad.maxX, ray.ox, ray.ix, entry, exit);
    SlabAvx2(quad.minY, quad.maxY, ray.oy, ray.iy, entry, exit);
    SlabAvx2(quad.minZ, quad.maxZ, ray.oz, ray.iz, entry, exit);
    _mm256_storeu_pd(tNear, entry);
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(entry, exit, _CMP_LE_OQ)));
}
#endif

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
        if (MeetQuad(data.groundQuad, ray, tMin, tMax, near) & 1u)
            candidates[static_cast<std::size_t>(count++)] = {near[0], data.ground};
    }
    const BoxQuad* groupBounds = data.groupBounds.data();
    const BoxQuad* groupBoxes = data.groupBoxes.data();
    const std::array<std::uint16_t, 4>* groupMembers = data.groupMembers.data();
    const std::size_t quads = data.groupBounds.size();
    const int leavingGroup = leaving >= 0 ? data.groupOf[static_cast<std::size_t>(leaving)] : -1;
    const std::size_t leavingQuad = leavingGroup >= 0 ? static_cast<std::size_t>(leavingGroup) / 4 : quads;
    for (std::size_t quad = 0; quad < quads; ++quad) {
        const BoxQuad& bounds =
            quad == leavingQuad ? data.boundsWithout[static_cast<std::size_t>(leaving)] : groupBounds[quad];
        double groupNear[4];
        for (unsigned groups = MeetQuad(bounds, ray, tMin, tMax, groupNear); groups != 0; groups &= groups - 1) {
            const std::size_t group = quad * 4 + static_cast<std::size_t>(std::countr_zero(groups));
            const BoxQuad& boxes = static_cast<int>(group) == leavingGroup
                                       ? data.boxesWithout[static_cast<std::size_t>(leaving)]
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
        if (lightReach[*item] < along || *item == leaving) continue;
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
template <MeetQuadFunction MeetQuad>
inline Rgb TraceCulled(const Data& data, int px, int py, double x, double y, TraceCounts* counts,
                       const TraceState* primary = nullptr) {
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
    return TraceRays(data.scene, data.view, direction, findNearest, blocked);
}

// The lanes in `lanes`, searched from the eye together (st[lane]), each
// going on alone from its primary hit: TraceCulled with that hit.
template <MeetQuadFunction MeetQuad>
inline void TraceLanesFromHits(const Data& data, const TraceState* st, int px, int py, const double* x, double y,
                               unsigned lanes, Rgb* out, TraceCounts* counts) {
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = TraceCulled<MeetQuad>(data, px + lane, py, x[lane], y, counts, &st[lane]);
    }
}

using TraceFromHitsFunction = void (*)(const Data&, const TraceState*, int, int, const double*, double, unsigned,
                                       Rgb*, TraceCounts*);

#if TESSARO_AVX2_PATH
#include "tracer/ray_packets.inl"

// The lanes searched together go on together (TracePacket). Should any of
// them fail (a material row out of range, a rounding out of range), they
// are traced again one at a time, so that the failure is the one a lane
// traced alone meets first.
[[gnu::target("avx2")]] inline void TracePacketFromHits(const Data& data, const TraceState* st, int px, int py,
                                                        const double* x, double y, unsigned lanes, Rgb* out,
                                                        TraceCounts* counts) {
    try {
        TracePacket(data, st, lanes, out, counts);
    } catch (const Failure&) {
        TraceLanesFromHits<MeetQuadAvx2>(data, st, px, py, x, y, lanes, out, counts);
    }
}
#endif

// Four points (x[i], y) in pixels (px + i, py), lane i traced when bit i of
// `lanes` is set. The lanes whose pixel lies on the picture in the first
// such lane's tile, with a finite primary ray, search from the eye together
// (NearestFromEyeFour) and go on by FromHits; every other lane is traced
// alone.
template <MeetQuadFunction MeetQuad, PrimaryRaysFunction Primary, FourDistancesFunction Distances,
          TraceFromHitsFunction FromHits>
inline void TraceFourCulled(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                            TraceCounts* counts) {
    TraceState st[4];
    int pixel[4];
    unsigned together = 0;
    int tileColumn = -1;
    Vec3 directions[4];
    Primary(data, x, y, directions);
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        pixel[lane] = px + lane;
        st[lane].origin = data.view.eye;
        st[lane].direction = directions[lane];
        st[lane].nearest = data.view.farDistance;
        if (!OnScreen(data, pixel[lane], py) || !Finite(st[lane].direction)) continue;
        if (tileColumn < 0) tileColumn = pixel[lane] / data.tileWidth;
        if (pixel[lane] / data.tileWidth == tileColumn) together |= 1u << lane;
    }
    if (together != 0) {
        if (counts) counts->primaryRays += std::popcount(together);
        NearestFromEyeFour<Distances>(data, st, px, py, together, counts ? &counts->primaryTests : nullptr);
    }
    if (together != 0) FromHits(data, st, px, py, x, y, together, out, counts);
    for (unsigned rest = lanes & ~together; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = TraceCulled<MeetQuad>(data, pixel[lane], py, x[lane], y, counts);
    }
}

// The entry points. flatten inlines every call beneath, so the AVX2 one
// runs its whole search with AVX2 instructions. Neither the instruction set
// nor the inlining changes a result: each lane does the same IEEE operation
// as a scalar would, the build never contracts a multiply and an add, and
// the exact tests are the same expressions on every path.
[[gnu::flatten]] Rgb TracePortable(const Data& data, int px, int py, double x, double y, TraceCounts* counts) {
    return TraceCulled<MeetQuadScalar>(data, px, py, x, y, counts);
}

[[gnu::flatten]] void TraceFourPortable(const Data& data, int px, int py, const double* x, double y, unsigned lanes,
                                        Rgb* out, TraceCounts* counts) {
    TraceFourCulled<MeetQuadScalar, PrimaryRaysScalar, FourDistancesScalar, TraceLanesFromHits<MeetQuadScalar>>(
        data, px, py, x, y, lanes, out, counts);
}

#if TESSARO_AVX2_PATH
[[gnu::flatten, gnu::target("avx2")]] Rgb TraceAvx2(const Data& data, int px, int py, double x, double y,
                                                   TraceCounts* counts) {
    return TraceCulled<MeetQuadAvx2>(data, px, py, x, y, counts);
}

[[gnu::flatten, gnu::target("avx2")]] void TraceFourAvx2(const Data& data, int px, int py, const double* x,
                                                        double y, unsigned lanes, Rgb* out, TraceCounts* counts) {
    TraceFourCulled<MeetQuadAvx2, PrimaryRaysAvx2, FourDistancesAvx2, TracePacketFromHits>(data, px, py, x, y, lanes, out,
                                                                                       counts);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

// TESSARO_PORTABLE set and neither empty nor "0" keeps the AVX2 path out,
// so that whole runs of both paths can be compared on one machine.
bool PortableAsked() {
    const char* value = std::getenv("TESSARO_PORTABLE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}
#endif

Rgb TracePlainLoops(const Data& data, int, int, double x, double y, TraceCounts* counts) {
    auto findNearest = [&](TraceState& st) {
        const bool primary = st.reflections == 0;
        if (counts) ++(primary ? counts->primaryRays : counts->reflectedRays);
        NearestOfAll(data, st, counts ? (primary ? &counts->primaryTests : &counts->reflectedTests) : nullptr);
    };
    auto blocked = [&](const TraceState& st) {
        if (counts) ++counts->shadowRays;
        return BlockedByAny(data, st.origin, counts ? &counts->shadowTests : nullptr);
    };
    return TraceRays(data.scene, data.view, PrimaryRay(data.view, x, y, data.width, data.height), findNearest,
                     blocked);
}

// One lane after another, for the plain search.
void TraceFourPlain(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                    TraceCounts* counts) {
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = data.trace(data, px + lane, py, x[lane], y, counts);
    }
}

// Preparation.

// The limits within which the margins below are argued: coordinates of
// the scene and the eye within a cube of edge 1e6, a far distance of at most
// 1e6. The program's scenes lie within a few hundred units.
constexpr double MaxExtent = 1e6;

// Every box bound is moved at least this far from 0 (outward), for the
// reciprocals of SlabRay.
constexpr double MinBoundSize = 1e-100;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The box half-extents of an object as drawn, before the margin.
Vec3 HalfExtents(const PreparedObject& object) {
    if (object.test == TestKind::Box) return Abs(object.size);
    return {1 / std::sqrt(object.size.x), 1 / std::sqrt(object.size.y), 1 / std::sqrt(object.size.z)};
}

bool Valid(const PreparedObject& object) {
    if (!Finite(object.centre) || !Finite(object.size)) return false;
    return object.test == TestKind::Box || (object.size.x > 0 && object.size.y > 0 && object.size.z > 0);
}

// How far an object's bounding box is enlarged beyond the object. An exact
// test may accept a hit whose point, worked out exactly from the ray and the
// accepted t, lies slightly off the object; the culling must still let that
// ray through, so the box must hold every such point. L is the length of the
// diagonal of a box holding the eye and every object (plus 1): every ray
// starts at the eye or at a hit point, so the origin lies within L of every
// centre, and L, the far distance and so t stay below 1e6 (MaxExtent).
//
// Box: the test works with o = origin - centre (rounded once), one face
// distance -(o ± s) / d and the inclusive checks |o + t·d| ≤ s, each a few
// roundings of values below L + far. The accepted point therefore lies on
// the box to within about 1e-15 · (L + far) < 1e-8.
//
// Ellipsoid: with u = √s ∘ o and v = √s ∘ d (s the coefficients) the test's
// a, b, c are |v|², u·v, |u|² - 1, each rounded to within 4ε of its terms
// (ε = 2^-53), so the discriminant b² - ac errs by at most about
// 20ε·|v|²(|u|² + 1). Near tangency that is all the precision there is:
//   - the square root of the error moves t by at most √(20ε)·√(|u|² + 1)/|v|,
//     about 4.7e-8 · Q · Rmax, where Rmax and Rmin are the largest and
//     smallest semi-axes, |u| ≤ L/Rmin, 1/|v| ≤ Rmax and Q = L/Rmin + 1;
//   - a ray that misses by less than the error still gets a t, at a point
//     within a factor 1 + 10ε·Q² of the ellipsoid's scale, so at most
//     1.1e-15 · Q² · Rmax outside it.
// At distance 1000 from a sphere of radius 2 that is about 2e-5.
//
// The margin is 0.01 plus twenty times these bounds. The culling's own
// rounding (box bounds, slab distances, projections, all below 1e-9 within
// MaxExtent) is far inside the 0.01 that remains, and each culling test
// adds its own slack for it besides.
double MarginOf(const PreparedObject& object, Vec3 half, double extent) {
    double margin = 0.01;
    if (object.test == TestKind::Ellipsoid) {
        const double rMax = std::max({half.x, half.y, half.z});
        const double rMin = std::min({half.x, half.y, half.z});
        const double q = extent / rMin + 1;
        margin += 1e-6 * rMax * q + 1e-13 * rMax * q * q;
    }
    return margin;
}

// Moves a bound outward so that it is at least MinBoundSize away from 0.
double AwayFromZero(double bound, bool isMin) {
    if (std::fabs(bound) >= MinBoundSize) return bound;
    return isMin ? -MinBoundSize : MinBoundSize;
}

std::array<Vec3, 8> CornersOf(const Bounds& b) {
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[static_cast<std::size_t>(i)] = {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                                (i & 4) ? b.max.z : b.min.z};
    return corners;
}

// Fills lists from the range of cells each item covers; items are visited
// in the given order, so each cell's list keeps it.
template <class CellRange>
CellLists BuildCellLists(std::size_t cells, const std::vector<int>& order, CellRange&& cellRange) {
    CellLists lists;
    lists.start.assign(cells + 1, 0);
    auto forEachCell = [&](int item, auto&& action) {
        int x0, x1, y0, y1, columns;
        if (!cellRange(item, x0, x1, y0, y1, columns)) return;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                action(static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x));
    };
    for (int item : order) forEachCell(item, [&](std::size_t cell) { ++lists.start[cell + 1]; });
    std::partial_sum(lists.start.begin(), lists.start.end(), lists.start.begin());
    lists.items.resize(lists.start.back());
    std::vector<std::uint32_t> fill(lists.start.begin(), lists.start.end() - 1);
    for (int item : order)
        forEachCell(item, [&](std::size_t cell) { lists.items[fill[cell]++] = static_cast<std::uint16_t>(item); });
    return lists;
}

void BuildTiles(Data& data) {
    const ViewBasis& view = data.view;
    const int count = static_cast<int>(data.objects.size());

    // No hit from the eye can be nearer than the distance from the eye to
    // the box: the hit point lies in the box and the direction is unit (to
    // within 3ε). The factor and the offset cover that and the rounding of
    // the distance itself.
    data.eyeDistance.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const Bounds& b = data.bounds[static_cast<std::size_t>(k)];
        auto gap = [](double eye, double min, double max) { return std::max({min - eye, 0.0, eye - max}); };
        const Vec3 g{gap(view.eye.x, b.min.x, b.max.x), gap(view.eye.y, b.min.y, b.max.y),
                     gap(view.eye.z, b.min.z, b.max.z)};
        data.eyeDistance[static_cast<std::size_t>(k)] = Length(g) * (1 - 1e-9) - 1e-6;
    }

    // Tiles stay within about a million, whatever the picture size.
    while (static_cast<std::int64_t>((data.width + data.tileWidth - 1) / data.tileWidth) *
               ((data.height + data.tileHeight - 1) / data.tileHeight) >
           (1 << 20)) {
        data.tileWidth *= 2;
        data.tileHeight *= 2;
    }
    data.tileColumns = (data.width + data.tileWidth - 1) / data.tileWidth;
    data.tileRows = (data.height + data.tileHeight - 1) / data.tileHeight;

    // Screen position of a point: the pixel whose primary ray runs through
    // it. The ray of pixel (px, py) points along a·Right + b·Up - s·Back with
    // a = (px - W/2)/99, b = (H/2 - py)/99, so a point at camera coordinates
    // (x, y, z) = (q·Right, q·Up, -q·Back), q = point - eye, lies on the ray
    // of px = W/2 + 99·s·x/z, py = H/2 - 99·s·y/z. A box wholly in front of
    // the eye covers at most the pixels within the rectangle of its corners'
    // positions (it is convex). The rounding of the ray direction and of
    // these positions is far below the slack of one pixel while z is at
    // least 1e-3 · |q| for every corner; a box nearer the eye's plane than
    // that goes into every tile, and one wholly behind it into none.
    //
    // A sub-pixel sample's ray runs through a point within 1/2 of its pixel
    // in each direction, and takes that pixel's tile and rectangle: the
    // slack of one pixel holds that half pixel besides the rounding.
    const double s = view.screenScale;
    const double halfW = data.width / 2.0, halfH = data.height / 2.0;
    data.pixelRects.assign(static_cast<std::size_t>(count), PixelRect{0, data.width - 1, 0, data.height - 1});
    auto tileRange = [&](int k, int& x0, int& x1, int& y0, int& y1, int& columns) {
        columns = data.tileColumns;
        double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        bool behind = true, nearPlane = false;
        for (const Vec3& corner : CornersOf(data.bounds[static_cast<std::size_t>(k)])) {
            const Vec3 q = corner - view.eye;
            const double x = Dot(q, view.right), y = Dot(q, view.up), z = -Dot(q, view.back);
            if (z >= -1e-6) behind = false;
            if (z <= 1e-3 * Length(q)) {  // <=: a corner at the eye itself
                nearPlane = true;
                continue;
            }
            const double sx = halfW + 99 * s * x / z, sy = halfH - 99 * s * y / z;
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
        }
        if (behind) return false;
        if (nearPlane) {
            x0 = y0 = 0;
            x1 = data.tileColumns - 1;
            y1 = data.tileRows - 1;
            return true;
        }
        constexpr double Slack = 1;
        if (right + Slack < 0 || left - Slack >= data.width || bottom + Slack < 0 || top - Slack >= data.height)
            return false;
        // Clamped to just outside the picture before the conversion.
        auto pixel = [](double x, int size) { return static_cast<int>(std::clamp(x, -1.0, size + 1.0)); };
        data.pixelRects[static_cast<std::size_t>(k)] = {
            pixel(std::ceil(left - Slack), data.width), pixel(std::floor(right + Slack), data.width),
            pixel(std::ceil(top - Slack), data.height), pixel(std::floor(bottom + Slack), data.height)};
        x0 = CellOf((left - Slack) / data.tileWidth, data.tileColumns);
        x1 = CellOf((right + Slack) / data.tileWidth, data.tileColumns);
        y0 = CellOf((top - Slack) / data.tileHeight, data.tileRows);
        y1 = CellOf((bottom + Slack) / data.tileHeight, data.tileRows);
        return true;
    };
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return data.eyeDistance[static_cast<std::size_t>(a)] < data.eyeDistance[static_cast<std::size_t>(b)];
    });
    data.tileLists = BuildCellLists(
        static_cast<std::size_t>(data.tileColumns) * static_cast<std::size_t>(data.tileRows), order, tileRange);
    data.tiles = true;
}

// Splits objects into groups of up to four that lie close together: halves
// along the longest spread of their centres, each but the last half a
// multiple of four.
void SplitIntoGroups(const Data& data, std::vector<int>::iterator begin, std::vector<int>::iterator end,
                     std::vector<std::vector<int>>& groups) {
    const auto size = end - begin;
    if (size <= 4) {
        if (size > 0) groups.emplace_back(begin, end);
        return;
    }
    auto centre = [&](int k, int axis) {
        const Bounds& b = data.bounds[static_cast<std::size_t>(k)];
        const Vec3 c = 0.5 * (b.min + b.max);
        return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    int axis = 0;
    double widest = -1;
    for (int a = 0; a < 3; ++a) {
        double low = INFINITY, high = -INFINITY;
        for (auto it = begin; it != end; ++it) {
            low = std::min(low, centre(*it, a));
            high = std::max(high, centre(*it, a));
        }
        if (high - low > widest) {
            widest = high - low;
            axis = a;
        }
    }
    const auto middle = begin + 4 * ((size + 7) / 8);
    std::nth_element(begin, middle, end, [&](int a, int b) { return centre(a, axis) < centre(b, axis); });
    SplitIntoGroups(data, begin, middle, groups);
    SplitIntoGroups(data, middle, end, groups);
}

void SetLane(BoxQuad& quad, int lane, const Bounds& b) {
    quad.minX[lane] = b.min.x;
    quad.minY[lane] = b.min.y;
    quad.minZ[lane] = b.min.z;
    quad.maxX[lane] = b.max.x;
    quad.maxY[lane] = b.max.y;
    quad.maxZ[lane] = b.max.z;
}

BoxQuad EmptyQuad() {
    BoxQuad quad;
    for (int lane = 0; lane < 4; ++lane)
        SetLane(quad, lane, {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}});
    return quad;
}

void BuildGroups(Data& data) {
    const std::size_t count = data.objects.size();
    std::vector<int> ids;
    for (std::size_t k = 0; k < count; ++k) {
        if (data.objects[k].index == 0 && data.objects[k].test == TestKind::Box) data.ground = static_cast<int>(k);
        else ids.push_back(static_cast<int>(k));
    }
    data.groundQuad = EmptyQuad();
    if (data.ground >= 0) SetLane(data.groundQuad, 0, data.bounds[static_cast<std::size_t>(data.ground)]);

    std::vector<std::vector<int>> groups;
    SplitIntoGroups(data, ids.begin(), ids.end(), groups);
    data.groupBounds.assign((groups.size() + 3) / 4, EmptyQuad());
    data.groupBoxes.assign(groups.size(), EmptyQuad());
    data.groupMembers.assign(groups.size(), {});
    data.groupOf.assign(count, -1);
    data.boundsWithout.assign(count, EmptyQuad());
    data.boxesWithout.assign(count, EmptyQuad());
    // The bounds of a group's members, leaving out the one in lane `without`.
    auto boundsOf = [&](const std::vector<int>& members, std::size_t without) {
        Bounds all{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        for (std::size_t lane = 0; lane < members.size(); ++lane) {
            if (lane == without) continue;
            const Bounds& b = data.bounds[static_cast<std::size_t>(members[lane])];
            all.min = {std::min(all.min.x, b.min.x), std::min(all.min.y, b.min.y), std::min(all.min.z, b.min.z)};
            all.max = {std::max(all.max.x, b.max.x), std::max(all.max.y, b.max.y), std::max(all.max.z, b.max.z)};
        }
        return all;
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t lane = 0; lane < groups[g].size(); ++lane) {
            const int k = groups[g][lane];
            SetLane(data.groupBoxes[g], static_cast<int>(lane), data.bounds[static_cast<std::size_t>(k)]);
            data.groupMembers[g][lane] = static_cast<std::uint16_t>(k);
        }
        SetLane(data.groupBounds[g / 4], static_cast<int>(g % 4), boundsOf(groups[g], groups[g].size()));
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t lane = 0; lane < groups[g].size(); ++lane) {
            const auto k = static_cast<std::size_t>(groups[g][lane]);
            data.groupOf[k] = static_cast<int>(g);
            data.boundsWithout[k] = data.groupBounds[g / 4];
            SetLane(data.boundsWithout[k], static_cast<int>(g % 4), boundsOf(groups[g], lane));
            data.boxesWithout[k] = data.groupBoxes[g];
            SetLane(data.boxesWithout[k], static_cast<int>(lane),
                    {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}});
        }
}

void BuildShadowGrid(Data& data, double extent) {
    const Vec3 light = data.view.light;
    // Two unit axes across the light.
    const Vec3 a = Abs(light);
    const Vec3 axis = a.x <= a.y && a.x <= a.z ? Vec3{1, 0, 0} : a.y <= a.z ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    data.gridU = Normalize(Cross(light, axis));
    data.gridV = Normalize(Cross(light, data.gridU));

    // A blocker's point p = point + t·light projects to point's grid
    // coordinates, off by t·(light · gridU), below 1e-15 · far, and by the
    // rounding of the dot products, below 1e-9 within MaxExtent; Slack
    // covers both. The rectangle of the box's corners holds the projection
    // of the whole box, and the cell mapping is monotone, so every point of
    // that projection falls in one of the cells the box is listed in.
    const double slack = 1e-6 + 1e-12 * (extent + data.view.farDistance);
    const std::size_t count = data.objects.size();
    std::vector<Bounds> rects(count);
    data.lightReach.resize(count);
    data.shadowWindow.resize(count);
    Bounds all{{INFINITY, INFINITY, 0}, {-INFINITY, -INFINITY, 0}};
    for (std::size_t k = 0; k < count; ++k) {
        Bounds r{{INFINITY, INFINITY, 0}, {-INFINITY, -INFINITY, 0}};
        double reach = -INFINITY;
        for (const Vec3& corner : CornersOf(data.bounds[k])) {
            const double u = Dot(corner, data.gridU), v = Dot(corner, data.gridV);
            r.min = {std::min(r.min.x, u), std::min(r.min.y, v), 0};
            r.max = {std::max(r.max.x, u), std::max(r.max.y, v), 0};
            reach = std::max(reach, Dot(corner, light));
        }
        r.min = r.min - Vec3{slack, slack, 0};
        r.max = r.max + Vec3{slack, slack, 0};
        rects[k] = r;
        // A blocker lies at t > hitEpsilon ≥ 0 along the unit light from
        // the point, so p · light is at least point · light (less rounding).
        data.lightReach[k] = reach + slack;
        // A blocker's point p = point + t·light (t > 0) lies in the box, so
        // along an axis where the light rises the point lies at most at the
        // box's top, where it falls at least at its bottom, and where it
        // neither rises nor falls within the box's two bounds. The values
        // are exact: the point is compared as it is.
        const Bounds& b = data.bounds[k];
        data.shadowWindow[k] = {{light.x > 0 ? -HUGE_VAL : b.min.x, light.y > 0 ? -HUGE_VAL : b.min.y,
                                 light.z > 0 ? -HUGE_VAL : b.min.z},
                                {light.x < 0 ? HUGE_VAL : b.max.x, light.y < 0 ? HUGE_VAL : b.max.y,
                                 light.z < 0 ? HUGE_VAL : b.max.z}};
        all.min = {std::min(all.min.x, r.min.x), std::min(all.min.y, r.min.y), 0};
        all.max = {std::max(all.max.x, r.max.x), std::max(all.max.y, r.max.y), 0};
    }
    if (count == 0) all = {{0, 0, 0}, {1, 1, 0}};

    // About 128 cells along the longer side.
    constexpr int Resolution = 128;
    const double cell = std::max(all.max.x - all.min.x, all.max.y - all.min.y) / Resolution;
    data.gridU0 = all.min.x;
    data.gridV0 = all.min.y;
    data.gridScale = 1 / cell;
    data.gridColumns = std::clamp(static_cast<int>(std::ceil((all.max.x - all.min.x) * data.gridScale)), 1, Resolution);
    data.gridRows = std::clamp(static_cast<int>(std::ceil((all.max.y - all.min.y) * data.gridScale)), 1, Resolution);
    // Cell numbers are clamped to the grid, here and in the search alike.
    auto cellRange = [&](int k, int& x0, int& x1, int& y0, int& y1, int& columns) {
        const Bounds& r = rects[static_cast<std::size_t>(k)];
        columns = data.gridColumns;
        x0 = CellOf((r.min.x - data.gridU0) * data.gridScale, data.gridColumns);
        x1 = CellOf((r.max.x - data.gridU0) * data.gridScale, data.gridColumns);
        y0 = CellOf((r.min.y - data.gridV0) * data.gridScale, data.gridRows);
        y1 = CellOf((r.max.y - data.gridV0) * data.gridScale, data.gridRows);
        return true;
    };
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    data.cellLists = BuildCellLists(
        static_cast<std::size_t>(data.gridColumns) * static_cast<std::size_t>(data.gridRows), order, cellRange);
}

bool ValidView(const ViewBasis& view) {
    return Finite(view.eye) && Finite(view.light) && std::isfinite(view.hitEpsilon) &&
           std::isfinite(view.farDistance) && view.hitEpsilon >= 0 && view.farDistance > view.hitEpsilon &&
           view.farDistance <= MaxExtent;
}

// Whether the primary rays can be culled by tiles: a finite camera frame
// and an image plane far enough in front of the eye for the projection to
// keep its precision.
bool ValidCamera(const Data& data) {
    const ViewBasis& view = data.view;
    return Finite(view.right) && Finite(view.up) && Finite(view.back) && std::isfinite(view.screenScale) &&
           99 * view.screenScale >= 1e-3 * (data.width + data.height) && data.width > 0 && data.height > 0;
}

std::shared_ptr<Data> Build(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
                            int height, TraceMethod method) {
    auto data = std::make_shared<Data>();
    data->scene = scene;
    data->view = view;
    data->switches = switches;
    data->width = width;
    data->height = height;

    // The switched-on objects, each with the test TestObject would give it.
    const int objects = std::clamp(static_cast<int>(scene.objects), 0, TableRows);
    for (int k = 0; k < objects; ++k) {
        const auto& row = scene.objectTable[static_cast<std::size_t>(k)];
        const TestKind test = TestKindOf(row[Column::Kind], k, switches);
        if (test != TestKind::None) data->objects.push_back({Centre(row), Size(row), test, k});
    }
    data->preparedOf.assign(TableRows, -1);
    for (std::size_t i = 0; i < data->objects.size(); ++i)
        data->preparedOf[static_cast<std::size_t>(data->objects[i].index)] = static_cast<int>(i);

    // The roundings MaterialOfHit and ShadeHit make per hit, made once per
    // row; `failed` where they throw.
    auto orFailed = [](auto&& rounded, int failed) {
        try {
            return rounded();
        } catch (const Failure&) {
            return failed;
        }
    };
    for (std::size_t row = 0; row < TableRows; ++row) {
        const double material = scene.objectTable[row][Column::Material];
        data->fixedMaterial[row] = material == CheckeredMaterial ? -1 : orFailed([material] {
            const int fixed = RoundHalfEven32(material);
            return fixed >= 0 && fixed < TableRows ? fixed : -2;
        }, -2);
        data->squarings[row] = orFailed(
            [&] { return std::max(0, static_cast<int>(RoundToInt16(scene.materialTable[row][Material::Sharpness]))); },
            -1);
    }

    data->trace = TracePlainLoops;
    data->traceFour = TraceFourPlain;
    bool culls = method != TraceMethod::Plain && ValidView(view);
    for (const PreparedObject& object : data->objects) culls = culls && Valid(object);
    if (!culls) return data;

    // A box around the eye and every object, and its diagonal.
    Bounds scope{view.eye, view.eye};
    for (const PreparedObject& object : data->objects) {
        const Vec3 half = HalfExtents(object);
        const Vec3 low = object.centre - half, high = object.centre + half;
        scope.min = {std::min(scope.min.x, low.x), std::min(scope.min.y, low.y), std::min(scope.min.z, low.z)};
        scope.max = {std::max(scope.max.x, high.x), std::max(scope.max.y, high.y), std::max(scope.max.z, high.z)};
    }
    const double extent = Length(scope.max - scope.min) + 1;
    if (!(extent <= MaxExtent)) return data;

    for (PreparedObject& object : data->objects) {
        if (object.test == TestKind::Box) {
            // A hit point on the box lies within a few roundings of values
            // below |centre| + |size| + extent + far of its face: far less
            // than this slack, which is also at least 2^-40 |s_a| on every
            // axis, as LeavesBox needs.
            const Vec3 c = Abs(object.centre), h = Abs(object.size);
            object.leaveSlack = std::ldexp(std::max({c.x, c.y, c.z}) + std::max({h.x, h.y, h.z}) + extent +
                                               view.farDistance,
                                           -40);
            object.leaveSteepness = 8 * object.leaveSlack / view.hitEpsilon;
        }
        const Vec3 half = HalfExtents(object);
        const double margin = MarginOf(object, half, extent);
        const Vec3 low = object.centre - half - Vec3{margin, margin, margin};
        const Vec3 high = object.centre + half + Vec3{margin, margin, margin};
        data->bounds.push_back({{AwayFromZero(low.x, true), AwayFromZero(low.y, true), AwayFromZero(low.z, true)},
                                {AwayFromZero(high.x, false), AwayFromZero(high.y, false),
                                 AwayFromZero(high.z, false)}});
    }
    if (ValidCamera(*data)) BuildTiles(*data);
    BuildGroups(*data);
    BuildShadowGrid(*data, extent);
    data->culls = true;
#if TESSARO_AVX2_PATH
    data->avx2 = method == TraceMethod::Fastest && HasAvx2() && !PortableAsked();
    data->trace = data->avx2 ? TraceAvx2 : TracePortable;
    data->traceFour = data->avx2 ? TraceFourAvx2 : TraceFourPortable;
#else
    data->trace = TracePortable;
    data->traceFour = TraceFourPortable;
#endif
    return data;
}

}  // namespace

PreparedScene::PreparedScene(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
                             int height, TraceMethod method)
    : data_(Build(scene, view, switches, width, height, method)), width_(width), height_(height) {}

Rgb PreparedScene::TracePixel(int px, int py) const { return data_->trace(*data_, px, py, px, py, nullptr); }

Rgb PreparedScene::TracePixel(int px, int py, TraceCounts& counts) const {
    return data_->trace(*data_, px, py, px, py, &counts);
}

Rgb PreparedScene::TraceAt(double x, double y) const {
    // The pixel the point lies in. A point beyond any picture (or not a
    // number) gets a pixel outside this one, whose ray takes the plain search.
    constexpr double Beyond = 1e9;
    if (!(std::fabs(x) < Beyond && std::fabs(y) < Beyond)) return data_->trace(*data_, -1, -1, x, y, nullptr);
    return data_->trace(*data_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), x, y, nullptr);
}

Rgb PreparedScene::TracePixel(int px, int py, int samples) const {
    if (samples == 1) return TracePixel(px, py);
    // Every sample lies within its pixel, at most 1/2 from (px, py).
    return SamplePixel(px, py, samples,
                       [this, px, py](double x, double y) { return data_->trace(*data_, px, py, x, y, nullptr); });
}

void PreparedScene::TraceFour(int px, int py, unsigned lanes, int samples, Rgb* out, TraceCounts* counts) const {
    lanes &= 0xFu;
    if (samples == 1) {
        const double x[4] = {px + 0.0, px + 1.0, px + 2.0, px + 3.0};
        data_->traceFour(*data_, px, py, x, py, lanes, out, counts);
        return;
    }
    // Sample by sample, the same sample of the four pixels together; each
    // pixel's samples summed as SamplePixel sums them.
    int red[4] = {}, green[4] = {}, blue[4] = {};
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i) {
            double x[4];
            for (int lane = 0; lane < 4; ++lane) x[lane] = SamplePosition(px + lane, i, samples);
            Rgb colours[4];
            data_->traceFour(*data_, px, py, x, SamplePosition(py, j, samples), lanes, colours, counts);
            for (int lane = 0; lane < 4; ++lane) {
                red[lane] += colours[lane].red;
                green[lane] += colours[lane].green;
                blue[lane] += colours[lane].blue;
            }
        }
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const auto lane = static_cast<std::size_t>(std::countr_zero(rest));
        out[lane] = {AverageOfSamples(red[lane], samples), AverageOfSamples(green[lane], samples),
                     AverageOfSamples(blue[lane], samples)};
    }
}

bool PreparedScene::UsesAvx2() const { return data_->avx2; }

bool PreparedScene::Culls() const { return data_->culls; }

}  // namespace tessaro
