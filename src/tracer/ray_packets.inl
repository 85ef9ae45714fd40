// Rays traced side by side, one per lane of a lane type L (tracer/lanes.h):
// the rays of neighbouring pixels of a row, or the same sample of each.
// Included by culled_search.h inside its anonymous namespace,
// after the one-ray searches it falls back to.
//
// Each lane does exactly the IEEE operations of the one-ray trace
// (trace_steps.h) in the same order: a blend picks one of two results where
// the one-ray code branches, and a lane that has left the packet (its ray hit
// nothing or stopped reflecting) keeps its values. Three things are shared
// by the lanes and may differ from the one-ray trace only in how much work
// they do, never in a result:
//   - the reflected rays' culling is made once for the packet, with the
//     rays' origins and reciprocal directions as intervals (see
//     MeetQuadPacket); it lets through every object that any lane's own
//     culling would, and perhaps a few more;
//   - every candidate's exact test is made for all the rays at once, and
//     each lane keeps its result only by Accepts, which finds the same
//     winner whatever objects are tested and in whatever order;
//   - the shading's steps run on all of them at once.
// Where the lanes part ways too far for the shared culling (they leave
// different objects, their directions point into different octants, or a
// value is not finite) each lane searches on its own, as the one-ray trace
// does.

// The state of a lane's worth of rays: TraceState's fields as lanes.
template <class L>
struct RayPacket {
    using D = typename L::Doubles;
    D ox, oy, oz;  // origins
    D dx, dy, dz;  // unit directions
    D nearest;
    D hit;  // table row of the nearest hit, as a double
    D nx, ny, nz;
    D red, green, blue;  // the sums
    D weight;            // single-precision values, held exactly
    D reflections;
};

// The lanes in `lanes` test the object for their nearest hit: a distance
// that Accepts takes becomes the lane's nearest hit, with the normal the
// one-ray test gives.
template <class L>
inline void TryObjectPacket(const PreparedObject& object, RayPacket<L>& p, unsigned lanes, const ViewBasis& view,
                            std::int64_t* tests) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const D ox = p.ox - object.centre.x, oy = p.oy - object.centre.y, oz = p.oz - object.centre.z;
    const D dx = p.dx, dy = p.dy, dz = p.dz;
    const D far = lanes::Splat<L>(view.farDistance), zero{};
    const lanes::LaneDistances<L> hit =
        lanes::ExactDistances<L>(object.test, object.size, ox, oy, oz, dx, dy, dz, far, lanes::MaskOf<L>(lanes));
    const D t = hit.t;
    if (tests) *tests += std::popcount(L::Bits(hit.tested));
    // Accepts, lane by lane.
    const D index = lanes::Splat<L>(object.index);
    const M inRange = (far > t) & (t > lanes::Splat<L>(view.hitEpsilon));
    const M nearer = (t < p.nearest) | ((t == p.nearest) & (index < p.hit));
    const M accepted = hit.tested & inRange & nearer;
    if (L::Bits(accepted) == 0) return;
    p.nearest = lanes::Select<L>(accepted, t, p.nearest);
    p.hit = lanes::Select<L>(accepted, index, p.hit);
    D nx, ny, nz;
    if (object.test == TestKind::Ellipsoid) {
        // EllipsoidNormal: the gradient at the hit, made unit.
        const D gx = object.size.x * (ox + t * dx);
        const D gy = object.size.y * (oy + t * dy);
        const D gz = object.size.z * (oz + t * dz);
        const D length = L::Sqrt(lanes::Dot(gx, gy, gz, gx, gy, gz));
        nx = gx / length;
        ny = gy / length;
        nz = gz / length;
    } else {
        // BoxNormal of an accepted hit (t < far): -d / |d| on the face's axis, 0 on the others.
        nx = lanes::Select<L>(hit.onX, -dx / lanes::Abs<L>(dx), zero);
        ny = lanes::Select<L>(hit.onY, -dy / lanes::Abs<L>(dy), zero);
        nz = lanes::Select<L>(hit.onZ, -dz / lanes::Abs<L>(dz), zero);
    }
    p.nx = lanes::Select<L>(accepted, nx, p.nx);
    p.ny = lanes::Select<L>(accepted, ny, p.ny);
    p.nz = lanes::Select<L>(accepted, nz, p.nz);
}

// The packet's rays as intervals, for the shared culling: per axis the
// least and greatest origin coordinate and reciprocal direction component
// (SlabRayOf) over the lanes, whose reciprocals all have one sign. The
// boxes are tested four at a time whatever the packet's width, in lanes of
// type L::Boxes, every lane holding the same bound.
template <class L>
struct PacketSlab {
    using B = typename L::Boxes::Doubles;
    // Per axis: the origin bound that makes the entry least and the one
    // that makes the exit greatest, the least and greatest reciprocal; and
    // whether the reciprocals are negative.
    B enterOrigin[3], leaveOrigin[3];
    B least[3], most[3];
    bool negative[3];
};

// The least and the greatest value of the lanes in `active`, in every lane:
// each lane meets the others by halving strides.
template <class L>
inline typename L::Doubles LeastOf(typename L::Doubles v, unsigned active) {
    v = lanes::Select<L>(lanes::MaskOf<L>(active), v, lanes::Splat<L>(INFINITY));
    for (int stride = L::Width / 2; stride >= 1; stride /= 2) v = lanes::Min<L>(v, lanes::Swap<L>(v, stride));
    return v;
}

template <class L>
inline typename L::Doubles MostOf(typename L::Doubles v, unsigned active) {
    v = lanes::Select<L>(lanes::MaskOf<L>(active), v, lanes::Splat<L>(-INFINITY));
    for (int stride = L::Width / 2; stride >= 1; stride /= 2) v = lanes::Max<L>(v, lanes::Swap<L>(v, stride));
    return v;
}

// Sets up one axis of the packet's slab from the lanes' origin coordinates
// o and direction components d; false when one of them is not finite or
// the reciprocals (SlabRayOf's, lane by lane) differ in sign.
template <class L>
inline bool SetUpSlabAxis(typename L::Doubles o, typename L::Doubles d, unsigned lanes, PacketSlab<L>& slab,
                          int axis) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const D zero{};
    const M finite = (o * zero == zero) & (d * zero == zero);
    if ((L::Bits(finite) & lanes) != lanes) return false;
    // Reciprocal, lane by lane: ±1e300 for a component below 1e-300 in size.
    const M tiny = lanes::Abs<L>(d) < lanes::Splat<L>(1e-300);
    const D huge = std::bit_cast<D>((std::bit_cast<M>(d) & INT64_MIN) | std::bit_cast<std::int64_t>(1e300));
    const D i = lanes::Select<L>(tiny, huge, lanes::Splat<L>(1) / d);
    const unsigned negatives = L::Bits(i < zero) & lanes;
    if (negatives != 0 && negatives != lanes) return false;
    using B = typename L::Boxes;
    const double low = LeastOf<L>(o, lanes)[0], high = MostOf<L>(o, lanes)[0];
    slab.negative[axis] = negatives != 0;
    slab.enterOrigin[axis] = lanes::Splat<B>(negatives != 0 ? low : high);
    slab.leaveOrigin[axis] = lanes::Splat<B>(negatives != 0 ? high : low);
    slab.least[axis] = lanes::Splat<B>(LeastOf<L>(i, lanes)[0]);
    slab.most[axis] = lanes::Splat<B>(MostOf<L>(i, lanes)[0]);
    return true;
}

// One axis of MeetQuadPacket.
template <class L>
inline void SlabPacketAxis(const double* min, const double* max, const PacketSlab<L>& slab, int axis,
                           typename L::Boxes::Doubles& entry, typename L::Boxes::Doubles& exit) {
    using B = typename L::Boxes;
    using D = typename B::Doubles;
    const D least = slab.least[axis], most = slab.most[axis];
    const D a = lanes::Load<B>(slab.negative[axis] ? max : min) - slab.enterOrigin[axis];
    const D b = lanes::Load<B>(slab.negative[axis] ? min : max) - slab.leaveOrigin[axis];
    entry = lanes::Max<B>(entry, lanes::Min<B>(a * least, a * most));
    exit = lanes::Min<B>(exit, lanes::Max<B>(b * least, b * most));
}

// The slab test of four boxes for the packet: which of them any lane's ray
// may meet at some t in [tMin, tMax], and a lower bound on each lane's
// entry. For one axis with every reciprocal i > 0 a lane enters the slab at
// (min - o)·i and leaves at (max - o)·i, each rounded. Rounding is monotone,
// so a = min - o_max (rounded) is at most every lane's min - o, and a·i is
// least at the least i when a >= 0 and at the greatest i when a < 0: the
// smaller of a·i at those two is at most every lane's entry. The exit's
// upper bound mirrors it (max - o_min, the larger of b·i at the least and
// the greatest i), and with every i < 0 the roles of min and max and of
// o_min and o_max swap. So wherever a lane's own slab test (MeetQuadOf)
// finds the box, this one finds it too, with tNear at most that lane's.
// Empty lanes (+inf, -inf) enter at +inf and leave at -inf, as there.
template <class L>
inline unsigned MeetQuadPacket(const BoxQuad& quad, const PacketSlab<L>& slab, double tMin, double tMax,
                               double tNear[4]) {
    using B = typename L::Boxes;
    typename B::Doubles entry = lanes::Splat<B>(tMin), exit = lanes::Splat<B>(tMax);
    SlabPacketAxis<L>(quad.minX, quad.maxX, slab, 0, entry, exit);
    SlabPacketAxis<L>(quad.minY, quad.maxY, slab, 1, entry, exit);
    SlabPacketAxis<L>(quad.minZ, quad.maxZ, slab, 2, entry, exit);
    for (int lane = 0; lane < 4; ++lane) tNear[lane] = entry[lane];
    return B::Bits(entry <= exit);
}

// One lane's state as a TraceState, and back: for the searches made lane by lane.
template <class L>
inline TraceState LaneState(const RayPacket<L>& p, int lane) {
    TraceState st;
    st.origin = {p.ox[lane], p.oy[lane], p.oz[lane]};
    st.direction = {p.dx[lane], p.dy[lane], p.dz[lane]};
    st.nearest = p.nearest[lane];
    st.hitObject = static_cast<int>(p.hit[lane]);
    st.hitNormal = {p.nx[lane], p.ny[lane], p.nz[lane]};
    return st;
}

template <class L>
inline void StoreSearch(RayPacket<L>& p, int lane, const TraceState& st) {
    p.nearest[lane] = st.nearest;
    p.hit[lane] = st.hitObject;
    p.nx[lane] = st.hitNormal.x;
    p.ny[lane] = st.hitNormal.y;
    p.nz[lane] = st.hitNormal.z;
}

// The lanes whose ray from the hit point (p's origins, on `object`, with
// p's normals) along d leaves the object so that its exact test cannot be
// accepted: SparedObject, lane by lane, for lanes that hit this object.
template <class L>
inline typename L::Mask SparedLanes(const PreparedObject& object, const RayPacket<L>& p, typename L::Doubles dx,
                                    typename L::Doubles dy, typename L::Doubles dz) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const D zero{};
    const D ox = p.ox - object.centre.x, oy = p.oy - object.centre.y, oz = p.oz - object.centre.z;
    const D sx = lanes::Splat<L>(object.size.x), sy = lanes::Splat<L>(object.size.y),
            sz = lanes::Splat<L>(object.size.z);
    if (object.test == TestKind::Ellipsoid) return ~(lanes::Dot(sx * ox, sy * oy, sz * oz, dx, dy, dz) < zero);
    // LeavesBox: the axis of the face the hit lies on, the first whose
    // normal component is not 0.
    const M onX = p.nx != zero;
    const M onY = ~onX & (p.ny != zero);
    const M onZ = ~(onX | onY) & (p.nz != zero);
    const D oa = lanes::Select<L>(onX, ox, lanes::Select<L>(onY, oy, oz));
    const D sa = lanes::Select<L>(onX, sx, lanes::Select<L>(onY, sy, sz));
    const D da = lanes::Select<L>(onX, dx, lanes::Select<L>(onY, dy, dz));
    const D side = lanes::Select<L>(onX, p.nx, lanes::Select<L>(onY, p.ny, p.nz));
    const D slack = lanes::Splat<L>(-object.leaveSlack), steepness = lanes::Splat<L>(object.leaveSteepness);
    const M outward = (oa >= zero) & (oa - sa >= slack) & (da >= steepness);
    const M inward = (oa < zero) & (-(oa + sa) >= slack) & (-da >= steepness);
    const M outwardSide = side > zero;
    return ((outwardSide & outward) | (~outwardSide & inward)) & (onX | onY | onZ);
}

// The nearest hits of the lanes in `lanes`, which all leave the prepared
// object `leaving` and whose rays `slab` holds as intervals.
template <class L>
inline void NearestReflectedTogether(const Data& data, RayPacket<L>& p, unsigned lanes, int leaving,
                                     const PacketSlab<L>& slab, std::int64_t* tests) {
    // The candidates: every object whose box the packet may meet, but the
    // one the rays leave; that one too unless every lane's test of it is
    // spared.
    const double tMin = data.view.hitEpsilon, tMax = data.view.farDistance;
    struct Candidate {
        double tNear;
        int object;
    };
    std::array<Candidate, TableRows> candidates;
    int count = 0;
    const PreparedObject& left = data.objects[static_cast<std::size_t>(leaving)];
    if ((L::Bits(SparedLanes<L>(left, p, p.dx, p.dy, p.dz)) & lanes) != lanes)
        candidates[static_cast<std::size_t>(count++)] = {-INFINITY, leaving};
    if (data.ground >= 0 && data.ground != leaving) {
        double near[4];
        if (MeetQuadPacket<L>(data.groundQuad, slab, tMin, tMax, near) & 1u)
            candidates[static_cast<std::size_t>(count++)] = {near[0], data.ground};
    }
    const BoxQuad* groupBounds = data.groupBounds.data();
    const BoxQuad* groupBoxes = data.groupBoxes.data();
    const std::array<std::uint16_t, 4>* groupMembers = data.groupMembers.data();
    const std::size_t quads = data.groupBounds.size();
    const int leavingGroup = data.groupOf[static_cast<std::size_t>(leaving)];
    const std::size_t leavingQuad = leavingGroup >= 0 ? static_cast<std::size_t>(leavingGroup) / 4 : quads;
    for (std::size_t quad = 0; quad < quads; ++quad) {
        const BoxQuad& bounds =
            quad == leavingQuad ? data.boundsWithout[static_cast<std::size_t>(leaving)] : groupBounds[quad];
        double groupNear[4];
        for (unsigned groups = MeetQuadPacket<L>(bounds, slab, tMin, tMax, groupNear); groups != 0;
             groups &= groups - 1) {
            const std::size_t group = quad * 4 + static_cast<std::size_t>(std::countr_zero(groups));
            const BoxQuad& boxes = static_cast<int>(group) == leavingGroup
                                       ? data.boxesWithout[static_cast<std::size_t>(leaving)]
                                       : groupBoxes[group];
            double boxNear[4];
            for (unsigned met = MeetQuadPacket<L>(boxes, slab, tMin, tMax, boxNear); met != 0; met &= met - 1) {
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
    // A lane whose nearest hit is nearer than a candidate's entry bound can
    // no longer take it, nor any after it.
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates[static_cast<std::size_t>(i)];
        const unsigned wanted = lanes & ~L::Bits(lanes::Splat<L>(c.tNear) > p.nearest);
        if (wanted == 0) break;
        TryObjectPacket<L>(data.objects[static_cast<std::size_t>(c.object)], p, wanted, data.view, tests);
    }
}

// The lanes whose direction components have the sign bits of lane
// `first`'s, axis by axis: whose reciprocals (SlabRayOf) share its octant.
template <class L>
inline unsigned SameOctant(const RayPacket<L>& p, int first) {
    using M = typename L::Mask;
    unsigned same = ~0u;
    for (const typename L::Doubles d : {p.dx, p.dy, p.dz}) {
        const unsigned negative = L::Bits(std::bit_cast<M>(d) < M{});
        same &= (negative >> first & 1u) != 0 ? negative : ~negative;
    }
    return same;
}

// The reflected rays' nearest hits. Lanes that leave the same object with
// their directions in the same octant share one culling (MeetQuadPacket)
// and each candidate's exact test is made for all of them
// (NearestReflectedTogether); a lane with no such partner searches alone,
// as TraceCulled would.
template <class L>
inline void NearestReflected(const Data& data, RayPacket<L>& p, unsigned lanes, std::int64_t* tests) {
    while (lanes != 0) {
        const int first = std::countr_zero(lanes);
        const double leavingRow = p.hit[first];
        const int leaving = data.preparedOf[static_cast<std::size_t>(leavingRow)];
        const unsigned together = lanes & L::Bits(p.hit == lanes::Splat<L>(leavingRow)) & SameOctant<L>(p, first);
        PacketSlab<L> slab;
        if (leaving >= 0 && std::popcount(together) >= 2 && SetUpSlabAxis<L>(p.ox, p.dx, together, slab, 0) &&
            SetUpSlabAxis<L>(p.oy, p.dy, together, slab, 1) && SetUpSlabAxis<L>(p.oz, p.dz, together, slab, 2)) {
            NearestReflectedTogether<L>(data, p, together, leaving, slab, tests);
            lanes &= ~together;
            continue;
        }
        TraceState st = LaneState<L>(p, first);
        if (Finite(st.origin) && Finite(st.direction))
            NearestByBoxes<MeetQuadOf<typename L::Boxes>>(data, st,
                                          SparedObject(data, st.hitObject, st.origin, st.hitNormal, st.direction),
                                          tests);
        else
            NearestOfAll(data, st, tests);
        StoreSearch<L>(p, first, st);
        lanes &= lanes - 1;
    }
}

// Column c of the lanes' material rows.
template <class L>
inline typename L::Doubles ColumnOf(const std::array<double, TableColumns>* const* material, int c) {
    typename L::Doubles v;
    for (int lane = 0; lane < L::Width; ++lane) v[lane] = (*material[lane])[static_cast<std::size_t>(c)];
    return v;
}

// A channel's contribution: ((diffuse factor · diffuse + ambient) · colour
// + highlight factor · highlight) · weight, as ShadeHit works it out.
template <class D>
inline D Contribution(D mDiffuse, D mAmbient, D mHighlight, D diffuse, D highlight, D weight, D colour) {
    return ((mDiffuse * diffuse + mAmbient) * colour + mHighlight * highlight) * weight;
}

// The lanes in `lanes` whose shadow ray, from the hit point along the light,
// meets an object: BlockedInGrid for each. Lanes whose points fall in one
// cell of the shadow grid walk its list together, each candidate tested for
// all of them at once; a lane takes a candidate only where its own walk
// would (the light reach, the object it leaves, the shadow window), so
// each finds the blockers it would find alone, and stops counting tests
// where it would stop: at its first blocker.
template <class L>
inline unsigned BlockedPacket(const Data& data, const RayPacket<L>& p, unsigned lanes, TraceCounts* counts) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const ViewBasis& view = data.view;
    if (counts) counts->shadowRays += std::popcount(lanes);
    std::int64_t* tests = counts ? &counts->shadowTests : nullptr;
    const D zero{};
    unsigned blocked = 0;
    // A point that is not finite tests every object, as BlockedByAny does.
    const unsigned finite = L::Bits(lanes::Dot(p.ox, p.oy, p.oz, zero, zero, zero) == zero);
    for (unsigned rest = lanes & ~finite; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        if (BlockedByAny(data, {p.ox[lane], p.oy[lane], p.oz[lane]}, tests)) blocked |= 1u << lane;
    }
    lanes &= finite;
    if (lanes == 0) return blocked;

    // Each point's cell (CellOf, lane by lane) and how far along the light it lies.
    const D u = lanes::Dot(p.ox, p.oy, p.oz, lanes::Splat<L>(data.gridU.x), lanes::Splat<L>(data.gridU.y),
                           lanes::Splat<L>(data.gridU.z));
    const D v = lanes::Dot(p.ox, p.oy, p.oz, lanes::Splat<L>(data.gridV.x), lanes::Splat<L>(data.gridV.y),
                           lanes::Splat<L>(data.gridV.z));
    const D su = (u - data.gridU0) * data.gridScale, sv = (v - data.gridV0) * data.gridScale;
    const D cu = lanes::Min<L>(lanes::Select<L>(su >= zero, su, zero), lanes::Splat<L>(data.gridColumns - 1));
    const D cv = lanes::Min<L>(lanes::Select<L>(sv >= zero, sv, zero), lanes::Splat<L>(data.gridRows - 1));
    using Ints = typename L::FloatMask;  // as many 32-bit integers
    const Ints cells = __builtin_convertvector(cv, Ints) * data.gridColumns + __builtin_convertvector(cu, Ints);
    int cell[L::Width];
    std::memcpy(cell, &cells, sizeof cell);
    const D lx = lanes::Splat<L>(view.light.x), ly = lanes::Splat<L>(view.light.y), lz = lanes::Splat<L>(view.light.z);
    const D alongLanes = lanes::Dot(p.ox, p.oy, p.oz, lx, ly, lz);

    // The objects the lanes leave without a test (SparedObject), each with
    // the lanes that leave it: most often one object, or none.
    struct Leaving {
        int object;
        unsigned lanes;
    } leaving[L::Width];
    int leavers = 0;
    const int first = std::countr_zero(lanes);
    const double firstHit = p.hit[first];
    if ((L::Bits(p.hit == lanes::Splat<L>(firstHit)) & lanes) == lanes) {
        const int k = data.preparedOf[static_cast<std::size_t>(firstHit)];
        if (k >= 0) {
            const unsigned spared =
                L::Bits(SparedLanes<L>(data.objects[static_cast<std::size_t>(k)], p, lx, ly, lz)) & lanes;
            if (spared != 0) leaving[leavers++] = {k, spared};
        }
    } else {
        for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            const Vec3 point{p.ox[lane], p.oy[lane], p.oz[lane]};
            const Vec3 normal{p.nx[lane], p.ny[lane], p.nz[lane]};
            const int k = SparedObject(data, static_cast<int>(p.hit[lane]), point, normal, view.light);
            if (k < 0) continue;
            int i = 0;
            while (i < leavers && leaving[i].object != k) ++i;
            if (i == leavers) leaving[leavers++] = {k, 0};
            leaving[i].lanes |= 1u << lane;
        }
    }
    const D far = lanes::Splat<L>(view.farDistance), epsilon = lanes::Splat<L>(view.hitEpsilon);
    const double* lightReach = data.lightReach.data();
    const Bounds* windows = data.shadowWindow.data();
    const PreparedObject* objects = data.objects.data();
    while (lanes != 0) {
        // The lanes in the first remaining lane's cell.
        const int c = cell[std::countr_zero(lanes)];
        unsigned group = 0;
        for (unsigned rest = lanes; rest != 0; rest &= rest - 1)
            if (cell[std::countr_zero(rest)] == c) group |= 1u << std::countr_zero(rest);
        lanes &= ~group;
        const std::uint16_t* item = data.cellLists.items.data() + data.cellLists.start[static_cast<std::size_t>(c)];
        const std::uint16_t* end = data.cellLists.items.data() + data.cellLists.start[static_cast<std::size_t>(c) + 1];
        for (; item != end && group != 0; ++item) {
            const Bounds& w = windows[*item];
            // The lanes that would test this object: not beyond its reach
            // along the light, inside its shadow window, not leaving it.
            // Nothing compared here is NaN (the points are finite), so each
            // "not below" is "at least".
            const unsigned reached = L::Bits(lanes::Splat<L>(lightReach[*item]) >= alongLanes) & group;
            // The list runs from the farthest reach down: no object from
            // here on reaches any of the points.
            if (reached == 0) break;
            unsigned wantedLanes = L::Bits((p.ox >= w.min.x) & (p.ox <= w.max.x) & (p.oy >= w.min.y) &
                                           (p.oy <= w.max.y) & (p.oz >= w.min.z) & (p.oz <= w.max.z)) &
                                   reached;
            if (wantedLanes == 0) continue;
            for (int i = 0; i < leavers; ++i)
                if (leaving[i].object == *item) wantedLanes &= ~leaving[i].lanes;
            if (wantedLanes == 0) continue;
            const M wanted = lanes::MaskOf<L>(wantedLanes);
            const PreparedObject& object = objects[*item];
            const lanes::LaneDistances<L> d = lanes::ExactDistances<L>(
                object.test, object.size, p.ox - object.centre.x, p.oy - object.centre.y, p.oz - object.centre.z, lx,
                ly, lz, far, wanted);
            if (tests) *tests += std::popcount(L::Bits(d.tested));
            const unsigned meets = L::Bits(d.tested & (far > d.t) & (d.t > epsilon));
            blocked |= meets;
            group &= ~meets;
        }
    }
    return blocked;
}

// The checker cells of one coordinate (MaterialOfHit's cell), lane by lane:
// floor(|v| / checkerSize) as a float, 1 more where v = coordinate + 100 < 0.
template <class L>
inline typename L::Floats CheckerCellsOf(typename L::Doubles coordinate, double checkerSize) {
    using D = typename L::Doubles;
    using F = typename L::Floats;
    const D v = coordinate + CheckerOffset;
    const F cell = __builtin_convertvector(L::Floor(lanes::Abs<L>(v) / checkerSize), F);
    const auto below = __builtin_convertvector(v < D{}, typename L::FloatMask);
    return below ? cell + 1.0f : cell;
}

// The material row of each lane's hit, as MaterialOfHit chooses it: the
// object's fixed row, or on a checkered object the parity of the sum of the
// hit point's three cells (whole floats), rounded half to even. A lane
// whose row MaterialOfHit would refuse takes it lane by lane, which throws.
template <class L>
inline void MaterialRowsOf(const Data& data, const RayPacket<L>& p, unsigned lanes, int* rows) {
    using D = typename L::Doubles;
    double hit[L::Width];
    std::memcpy(hit, &p.hit, sizeof hit);
    unsigned checkered = 0;
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        rows[lane] = data.fixedMaterial[static_cast<std::size_t>(hit[lane])];
        if (rows[lane] == -1) checkered |= 1u << lane;
    }
    if (checkered != 0) {
        const double size = data.view.checkerSize;
        const typename L::Floats sum =
            (CheckerCellsOf<L>(p.ox, size) + CheckerCellsOf<L>(p.oy, size)) + CheckerCellsOf<L>(p.oz, size);
        const D rounded = L::RoundEven(__builtin_convertvector(sum, D));
        const unsigned inRange = L::Bits((rounded >= -2147483648.0) & (rounded <= 2147483647.0));
        for (unsigned rest = checkered; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            rows[lane] = inRange >> lane & 1 ? static_cast<std::int32_t>(rounded[lane]) % 2 : -2;
        }
    }
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        if (rows[lane] >= 0) continue;
        const auto& object = data.scene.objectTable[static_cast<std::size_t>(p.hit[lane])];
        const Vec3 point{p.ox[lane], p.oy[lane], p.oz[lane]};
        MaterialOfHit(data.scene, object, point, data.view);  // throws
        throw Failure("material row out of range");
    }
}

// What the colour trace keeps of a packet's light besides its sums: nothing.
struct NoLaneTerms {
    static constexpr bool enabled = false;
};

// A packet's light split into its terms, lane by lane: what TermsObserver
// adds up for one ray, in its order.
template <class L>
struct LaneTerms {
    static constexpr bool enabled = true;
    using D = typename L::Doubles;
    D ambient[3] = {}, diffuse[3] = {}, highlight[3] = {}, reflection[3] = {};
    unsigned searched = 0, shadowed = 0;  // at the primary hits

    // The first pass's shadow test.
    void Shadow(unsigned searchedLanes, unsigned shadowedLanes) {
        searched = searchedLanes;
        shadowed = shadowedLanes;
    }
    // One pass's terms for the lanes in `active`: TermsObserver::Adds.
    void Adds(typename L::Mask active, const D* colour, D mDiffuse, D mAmbient, D mHighlight, D diffuseCosine,
              D highlightPower, D weight, const D* added, bool reflected) {
        for (std::size_t c = 0; c < 3; ++c) {
            ambient[c] = lanes::Select<L>(active, ambient[c] + mAmbient * colour[c] * weight, ambient[c]);
            diffuse[c] =
                lanes::Select<L>(active, diffuse[c] + mDiffuse * diffuseCosine * colour[c] * weight, diffuse[c]);
            highlight[c] =
                lanes::Select<L>(active, highlight[c] + mHighlight * highlightPower * weight, highlight[c]);
            if (reflected) reflection[c] = lanes::Select<L>(active, reflection[c] + added[c], reflection[c]);
        }
    }
};

// Shades the hits of the lanes in `lanes` (ShadeHit, lane by lane), adds to
// their sums and returns the lanes whose rays go on, with their reflected
// directions set.
template <class L, class Terms>
inline unsigned ShadePacket(const Data& data, RayPacket<L>& p, unsigned lanes, TraceCounts* counts, Terms& terms,
                            bool firstPass) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const Scene& scene = data.scene;
    const ViewBasis& view = data.view;
    const D zero{};

    // 1. Material.
    const std::array<double, TableColumns>* material[L::Width];
    std::int64_t squaringsOf[L::Width] = {};
    int mostSquarings = 0, leastSquarings = INT_MAX;
    const int first = std::countr_zero(lanes);
    int rows[L::Width];
    MaterialRowsOf<L>(data, p, lanes, rows);
    for (int lane = 0; lane < L::Width; ++lane) {
        if (!(lanes >> lane & 1)) continue;
        const auto row = static_cast<std::size_t>(rows[lane]);
        material[lane] = &scene.materialTable[row];
        const int times = data.squarings[row];
        if (times < 0) throw Failure("sharpness out of range");
        squaringsOf[lane] = times;
        mostSquarings = std::max(mostSquarings, times);
        leastSquarings = std::min(leastSquarings, times);
    }
    for (int lane = 0; lane < L::Width; ++lane)
        if (!(lanes >> lane & 1)) material[lane] = material[first];
    // 2. Highlight.
    const D lx = lanes::Splat<L>(view.light.x), ly = lanes::Splat<L>(view.light.y), lz = lanes::Splat<L>(view.light.z);
    const D hx = lx - p.dx, hy = ly - p.dy, hz = lz - p.dz;
    D highlight = lanes::Dot(p.nx, p.ny, p.nz, hx, hy, hz) / (L::Sqrt(lanes::Dot(hx, hy, hz, hx, hy, hz)) + HighlightGuard);
    highlight = lanes::Select<L>(highlight < zero, zero, highlight);
    // As many squarings as every lane takes, then the rest lane by lane (a
    // lane outside `lanes` may be squared too: its highlight is not used).
    for (int i = 0; i < leastSquarings; ++i) highlight = highlight * highlight;
    M squarings;
    std::memcpy(&squarings, squaringsOf, sizeof squarings);
    for (int i = leastSquarings; i < mostSquarings; ++i)
        highlight = lanes::Select<L>(squarings > i, highlight * highlight, highlight);

    // 3. Reflected direction.
    const D r = -2 * lanes::Dot(p.nx, p.ny, p.nz, p.dx, p.dy, p.dz);
    const D rx = p.dx + r * p.nx, ry = p.dy + r * p.ny, rz = p.dz + r * p.nz;

    // 4. Diffuse.
    D diffuse = lanes::Dot(p.nx, p.ny, p.nz, lx, ly, lz);
    diffuse = lanes::Select<L>(diffuse < zero, zero, diffuse);

    // 5. Shadow, where there is light to lose.
    const unsigned searched = lanes & L::Bits((diffuse != zero) | (highlight != zero));
    const unsigned shadowed = searched != 0 ? BlockedPacket<L>(data, p, searched, counts) : 0;
    if constexpr (Terms::enabled)
        if (firstPass) terms.Shadow(searched, shadowed);
    const M inShadow = lanes::MaskOf<L>(shadowed);
    diffuse = lanes::Select<L>(inShadow, zero, diffuse);
    highlight = lanes::Select<L>(inShadow, zero, highlight);

    // 6. Contribution.
    const D mDiffuse = ColumnOf<L>(material, Material::Diffuse), mAmbient = ColumnOf<L>(material, Material::Ambient);
    const D mHighlight = ColumnOf<L>(material, Material::Highlight);
    const M active = lanes::MaskOf<L>(lanes);
    const D colour[3] = {ColumnOf<L>(material, Material::Red), ColumnOf<L>(material, Material::Green),
                         ColumnOf<L>(material, Material::Blue)};
    D added[3];
    for (std::size_t c = 0; c < 3; ++c)
        added[c] = Contribution(mDiffuse, mAmbient, mHighlight, diffuse, highlight, p.weight, colour[c]);
    p.red = lanes::Select<L>(active, p.red + added[0], p.red);
    p.green = lanes::Select<L>(active, p.green + added[1], p.green);
    p.blue = lanes::Select<L>(active, p.blue + added[2], p.blue);
    if constexpr (Terms::enabled)
        terms.Adds(active, colour, mDiffuse, mAmbient, mHighlight, diffuse, highlight, p.weight, added, !firstPass);

    // 7. Continuation: at most MaxReflections reflected rays per pixel; the
    //    weight kept in single precision.
    const D mirror = ColumnOf<L>(material, Material::Mirror);
    const M goesOn = active & (mirror != zero) & (p.reflections < lanes::Splat<L>(MaxReflections));
    const D weight = __builtin_convertvector(__builtin_convertvector(p.weight * mirror, typename L::Floats), D);
    p.weight = lanes::Select<L>(goesOn, weight, p.weight);
    p.reflections = lanes::Select<L>(goesOn, p.reflections + 1, p.reflections);
    p.dx = lanes::Select<L>(goesOn, rx, p.dx);
    p.dy = lanes::Select<L>(goesOn, ry, p.dy);
    p.dz = lanes::Select<L>(goesOn, rz, p.dz);
    return L::Bits(goesOn);
}

// ComponentOfSum of each lane's sum, into components; false, with nothing
// else to rely on, where a lane in `lanes` rounds outside the 16-bit range.
// The rounding is nearbyint's: in the current mode, without an inexact flag.
template <class L>
inline bool ComponentsOfSums(typename L::Doubles sums, unsigned lanes, std::int32_t* components) {
    using D = typename L::Doubles;
    const D clamped = lanes::Select<L>(sums >= 1.0, lanes::Splat<L>(ClampedColour), sums);
    const D rounded = L::RoundEven(clamped * ComponentScale);
    if ((L::Bits((rounded >= -32768.0) & (rounded <= 32767.0)) & lanes) != lanes) return false;
    for (int lane = 0; lane < L::Width; ++lane)
        components[lane] = lanes >> lane & 1u ? static_cast<std::int32_t>(rounded[lane]) : 0;
    return true;
}

// The lanes in `lanes` from their primary hits (as NearestFromEyePacket
// leaves p) to their colours: TraceRays for each.
template <class L, class Terms = NoLaneTerms>
inline void TracePacket(const Data& data, RayPacket<L> p, unsigned lanes, Rgb* out, TraceCounts* counts,
                        Terms&& terms = {}) {
    using D = typename L::Doubles;
    const unsigned traced = lanes;
    p.red = p.green = p.blue = D{};
    p.weight = lanes::Splat<L>(1);
    p.reflections = D{};
    const D far = lanes::Splat<L>(data.view.farDistance);
    bool firstPass = true;
    for (;;) {
        // Nothing hit: no contribution, and the lane is done.
        lanes &= ~L::Bits(p.nearest == far);
        if (lanes == 0) break;
        const typename L::Mask active = lanes::MaskOf<L>(lanes);
        p.ox = lanes::Select<L>(active, p.ox + p.nearest * p.dx, p.ox);
        p.oy = lanes::Select<L>(active, p.oy + p.nearest * p.dy, p.oy);
        p.oz = lanes::Select<L>(active, p.oz + p.nearest * p.dz, p.oz);
        lanes = ShadePacket<L>(data, p, lanes, counts, terms, firstPass);
        firstPass = false;
        if (lanes == 0) break;
        if (counts) counts->reflectedRays += std::popcount(lanes);
        p.nearest = lanes::Select<L>(lanes::MaskOf<L>(lanes), far, p.nearest);
        NearestReflected<L>(data, p, lanes, counts ? &counts->reflectedTests : nullptr);
    }
    std::int32_t red[L::Width], green[L::Width], blue[L::Width];
    if (!ComponentsOfSums<L>(p.red, traced, red) || !ComponentsOfSums<L>(p.green, traced, green) ||
        !ComponentsOfSums<L>(p.blue, traced, blue)) {
        // A sum that rounds out of range: the lanes one at a time, so that
        // the failure is ComponentOfSum's own.
        for (unsigned rest = traced; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            out[lane] = {ComponentOfSum(p.red[lane]), ComponentOfSum(p.green[lane]), ComponentOfSum(p.blue[lane])};
        }
        return;
    }
    for (unsigned rest = traced; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = {static_cast<std::int16_t>(red[lane]), static_cast<std::int16_t>(green[lane]),
                     static_cast<std::int16_t>(blue[lane])};
    }
}

// The primary hits of the lanes in `lanes` (pixels px + i, py, one screen
// tile; p's origins the eye, nearest far): NearestFromEye for each, every
// candidate of the tile tested for all of them at once (TryObjectPacket,
// whose rule takes the same hit in any order). A lane leaves once the next
// candidate's eyeDistance is beyond its nearest hit.
template <class L>
inline void NearestFromEyePacket(const Data& data, RayPacket<L>& p, int px, int py, unsigned lanes,
                                 std::int64_t* tests) {
    const int first = std::countr_zero(lanes);
    const int tile = (py / data.tileHeight) * data.tileColumns + (px + first) / data.tileWidth;
    const std::uint16_t* item = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile)];
    const std::uint16_t* end = data.tileLists.items.data() + data.tileLists.start[static_cast<std::size_t>(tile) + 1];
    const double* eyeDistance = data.eyeDistance.data();
    const PixelRect* pixelRects = data.pixelRects.data();
    const PreparedObject* objects = data.objects.data();
    for (; item != end && lanes != 0; ++item) {
        lanes &= ~L::Bits(lanes::Splat<L>(eyeDistance[*item]) > p.nearest);
        // The lanes px .. px + Width - 1 that the object's pixel rectangle holds.
        const PixelRect& rect = pixelRects[*item];
        if (py < rect.top || py > rect.bottom) continue;
        const int low = std::max(rect.left - px, 0), high = std::min(rect.right - px, L::Width - 1);
        if (low > high) continue;
        const unsigned wanted = lanes & ((2u << high) - 1) & ~((1u << low) - 1);
        if (wanted == 0) continue;
        TryObjectPacket<L>(objects[*item], p, wanted, data.view, tests);
    }
}

// The primary rays' directions through the points (x[i], y) of the
// picture, one per lane: PrimaryRay's operations in its order, lane by lane.
template <class L>
inline void PrimaryDirections(const Data& data, const double* x, double y, RayPacket<L>& p) {
    using D = typename L::Doubles;
    const ViewBasis& view = data.view;
    const D a = (lanes::Load<L>(x) - lanes::Splat<L>(data.width / 2.0)) / lanes::Splat<L>(PixelsPerUnit);
    const D b = lanes::Splat<L>((data.height / 2.0 - y) / PixelsPerUnit);
    const D s = lanes::Splat<L>(view.screenScale);
    const D dx = PrimaryAxis(a, b, s, view.right.x, view.up.x, view.back.x);
    const D dy = PrimaryAxis(a, b, s, view.right.y, view.up.y, view.back.y);
    const D dz = PrimaryAxis(a, b, s, view.right.z, view.up.z, view.back.z);
    const D length = L::Sqrt(lanes::Dot(dx, dy, dz, dx, dy, dz));
    p.dx = dx / length;
    p.dy = dy / length;
    p.dz = dz / length;
}

// The points (x[i], y) in pixels (px + i, py) of the lanes in `lanes`. The
// lanes whose pixel lies on the picture in the first such lane's tile, with
// a finite primary ray, search from the eye together (NearestFromEyePacket)
// and go on by fromHits(p, together); every other lane is traced alone, by
// alone(lane).
template <class L, class FromHits, class Alone>
inline void SearchPacketFromEye(const Data& data, int px, int py, const double* x, double y, unsigned lanes,
                                TraceCounts* counts, FromHits&& fromHits, Alone&& alone) {
    using D = typename L::Doubles;
    RayPacket<L> p;
    PrimaryDirections<L>(data, x, y, p);
    const D zero{};
    const unsigned finite = L::Bits(lanes::Dot(p.dx, p.dy, p.dz, zero, zero, zero) == zero);
    unsigned together = 0;
    int tileColumn = -1;
    for (unsigned rest = lanes & finite; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        const int pixel = px + lane;
        if (!OnScreen(data, pixel, py)) continue;
        if (tileColumn < 0) tileColumn = pixel / data.tileWidth;
        if (pixel / data.tileWidth == tileColumn) together |= 1u << lane;
    }
    if (together != 0) {
        if (counts) counts->primaryRays += std::popcount(together);
        // A lane not traced copies a traced one, so that it computes nothing odd.
        const int first = std::countr_zero(together);
        const typename L::Mask traced = lanes::MaskOf<L>(together);
        p.dx = lanes::Select<L>(traced, p.dx, lanes::Splat<L>(p.dx[first]));
        p.dy = lanes::Select<L>(traced, p.dy, lanes::Splat<L>(p.dy[first]));
        p.dz = lanes::Select<L>(traced, p.dz, lanes::Splat<L>(p.dz[first]));
        p.ox = lanes::Splat<L>(data.view.eye.x);
        p.oy = lanes::Splat<L>(data.view.eye.y);
        p.oz = lanes::Splat<L>(data.view.eye.z);
        p.nearest = lanes::Splat<L>(data.view.farDistance);
        p.hit = p.nx = p.ny = p.nz = zero;
        NearestFromEyePacket<L>(data, p, px, py, together, counts ? &counts->primaryTests : nullptr);
        fromHits(static_cast<const RayPacket<L>&>(p), together);
    }
    for (unsigned rest = lanes & ~together; rest != 0; rest &= rest - 1) alone(std::countr_zero(rest));
}
