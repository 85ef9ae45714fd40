// The exact box and ellipsoid tests over lanes (tracer/lanes.h), one ray
// per lane: each lane does the IEEE operations of BoxTestDistance and
// EllipsoidTestDistance (trace_steps.h) in their order, and a select picks
// one of two results where those branch. Internal to the tracer.
#pragma once

#include "scene/vec3.h"
#include "tracer/lanes.h"
#include "tracer/trace_steps.h"

namespace tessaro::lanes {

// One object's test for a lane's worth of rays: the distances; `tested`,
// the lanes asked less an ellipsoid's lanes whose b (EllipsoidSlope) is not
// below 0, whose distance no search can accept (see EllipsoidTestDistance);
// and for a box the axis of the chosen face, as the mask that holds the lane.
template <class L>
struct LaneDistances {
    typename L::Doubles t;
    typename L::Mask tested, onX, onY, onZ;
};

// The face distance on one axis: far where da = 0, else -(oa ± sa) / da,
// the face on the origin's side.
template <class L, class D = typename L::Doubles>
inline D FaceDistance(D oa, D sa, D da, D far) {
    const D zero{};
    return Select<L>(da == zero, far, Select<L>(oa < zero, -(oa + sa), -(oa - sa)) / da);
}

// t where |ob + t·db| <= sb and |oc + t·dc| <= sc (the face itself), else far.
template <class L, class D = typename L::Doubles>
inline D FaceCheck(D t, D ob, D sb, D db, D oc, D sc, D dc, D far) {
    return Select<L>((Abs<L>(ob + t * db) <= sb) & (Abs<L>(oc + t * dc) <= sc), t, far);
}

// o: each lane's origin less the object's centre; d: the directions.
template <class L>
inline LaneDistances<L> ExactDistances(trace_steps::TestKind test, Vec3 size, typename L::Doubles ox,
                                       typename L::Doubles oy, typename L::Doubles oz, typename L::Doubles dx,
                                       typename L::Doubles dy, typename L::Doubles dz, typename L::Doubles far,
                                       typename L::Mask tested) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const D sx = Splat<L>(size.x), sy = Splat<L>(size.y), sz = Splat<L>(size.z);
    const D zero{};
    const M none{};
    if (test == trace_steps::TestKind::Ellipsoid) {
        const D b = Dot(sx * ox, sy * oy, sz * oz, dx, dy, dz);
        tested &= b < zero;
        if (L::Bits(tested) == 0) return {far, tested, none, none, none};
        const D a = (sx * (dx * dx) + sy * (dy * dy)) + sz * (dz * dz);
        const D c = ((sx * (ox * ox) + sy * (oy * oy)) + sz * (oz * oz)) - Splat<L>(1);
        const D discriminant = b * b - a * c;
        const D root = L::Sqrt(discriminant);
        const D t1 = (-b - root) / a;
        const D t2 = (-b + root) / a;
        return {Select<L>(discriminant < zero, far, Select<L>(t1 < t2, t1, t2)), tested, none, none, none};
    }
    const D tx = FaceCheck<L>(FaceDistance<L>(ox, sx, dx, far), oy, sy, dy, oz, sz, dz, far);
    const D ty = FaceCheck<L>(FaceDistance<L>(oy, sy, dy, far), oz, sz, dz, ox, sx, dx, far);
    const D tz = FaceCheck<L>(FaceDistance<L>(oz, sz, dz, far), ox, sx, dx, oy, sy, dy, far);
    // Three tests in turn, a later one replacing an earlier, as in
    // BoxTestDistance: on equal distances Z wins over Y and Y over X.
    const M xWins = (tx <= ty) & (tx <= tz), yWins = (ty <= tz) & (ty <= tx), zWins = (tz <= tx) & (tz <= ty);
    return {Select<L>(zWins, tz, Select<L>(yWins, ty, Select<L>(xWins, tx, far))), tested, xWins & ~(yWins | zWins),
            yWins & ~zWins, zWins};
}

}  // namespace tessaro::lanes
