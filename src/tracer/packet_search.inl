// Rays traced side by side, one per lane of a lane type L (tracer/lanes.h):
// the rays of neighbouring pixels of a row, or the same sample of each.
// The search of their nearest hits; their shading is packet_shading.inl.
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
// boxes are tested several at a time (L::Boxes: four or eight), every lane
// holding the same bound.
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

// The slab test of the boxes of `quad` for the packet, four or eight of
// them: which of them any lane's ray may meet at some t in [tMin, tMax],
// and for each a lower bound on every lane's entry (tNear). For one axis with every reciprocal i > 0 a lane enters the slab at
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
inline unsigned MeetQuadPacket(const BoxLanes<static_cast<std::size_t>(L::Boxes::Width)>& quad, const PacketSlab<L>& slab, double tMin,
                               double tMax, double* tNear) {
    using B = typename L::Boxes;
    typename B::Doubles entry = lanes::Splat<B>(tMin), exit = lanes::Splat<B>(tMax);
    SlabPacketAxis<L>(quad.minX, quad.maxX, slab, 0, entry, exit);
    SlabPacketAxis<L>(quad.minY, quad.maxY, slab, 1, entry, exit);
    SlabPacketAxis<L>(quad.minZ, quad.maxZ, slab, 2, entry, exit);
    std::memcpy(tNear, &entry, sizeof entry);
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
    constexpr auto N = static_cast<std::size_t>(L::Boxes::Width);
    const BoxGroups<N>& boxGroups = GroupsOf<N>(data);
    if (data.ground >= 0 && data.ground != leaving) {
        double near[N];
        if (MeetQuadPacket<L>(boxGroups.ground, slab, tMin, tMax, near) & 1u)
            candidates[static_cast<std::size_t>(count++)] = {near[0], data.ground};
    }
    const BoxLanes<N>* groupBounds = boxGroups.bounds.data();
    const BoxLanes<N>* groupBoxes = boxGroups.boxes.data();
    const std::array<std::uint16_t, N>* groupMembers = boxGroups.members.data();
    const std::size_t quads = boxGroups.bounds.size();
    const int leavingGroup = boxGroups.groupOf[static_cast<std::size_t>(leaving)];
    const std::size_t leavingQuad = leavingGroup >= 0 ? static_cast<std::size_t>(leavingGroup) / N : quads;
    for (std::size_t quad = 0; quad < quads; ++quad) {
        const BoxLanes<N>& bounds =
            quad == leavingQuad ? boxGroups.boundsWithout[static_cast<std::size_t>(leaving)] : groupBounds[quad];
        double groupNear[N];
        for (unsigned groups = MeetQuadPacket<L>(bounds, slab, tMin, tMax, groupNear); groups != 0;
             groups &= groups - 1) {
            const std::size_t group = quad * N + static_cast<std::size_t>(std::countr_zero(groups));
            const BoxLanes<N>& boxes = static_cast<int>(group) == leavingGroup
                                           ? boxGroups.boxesWithout[static_cast<std::size_t>(leaving)]
                                           : groupBoxes[group];
            double boxNear[N];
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
            NearestByBoxes<MeetQuadOf<typename L::Quads>>(data, st,
                                          SparedObject(data, st.hitObject, st.origin, st.hitNormal, st.direction),
                                          tests);
        else
            NearestOfAll(data, st, tests);
        StoreSearch<L>(p, first, st);
        lanes &= lanes - 1;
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
