// Four rays traced side by side with AVX2, one per lane: the rays of four
// neighbouring pixels of a row, or the same sample of each. Included by
// prepared_scene_search.cpp inside its anonymous namespace, after the one-ray
// searches it falls back to and the lane helpers and exact tests
// (DistancesOf) that the four-ray search from the eye uses too.
//
// Each lane does exactly the IEEE operations of the one-ray trace
// (trace_steps.h) in the same order: a blend picks one of two results where
// the one-ray code branches, and a lane that has left the packet (its ray hit
// nothing or stopped reflecting) keeps its values. Three things are shared
// by the lanes and may differ from the one-ray trace only in how much work
// they do, never in a result:
//   - the reflected rays' culling is made once for the packet, with the
//     four rays' origins and reciprocal directions as intervals (see
//     MeetQuadPacket); it lets through every object that any lane's own
//     culling would, and perhaps a few more;
//   - every candidate's exact test is made for all four rays at once, and
//     each lane keeps its result only by Accepts, which finds the same
//     winner whatever objects are tested and in whatever order;
//   - the shading's steps run on the four at once.
// Where the lanes part ways too far for the shared culling (they leave
// different objects, their directions point into different octants, or a
// value is not finite) each lane searches on its own, as the one-ray trace
// does.

// The state of four rays, lane by lane: TraceState's fields as vectors.
struct RayPacket {
    __m256d ox, oy, oz;  // origins
    __m256d dx, dy, dz;  // unit directions
    __m256d nearest;
    __m256d hit;  // table row of the nearest hit, as a double
    __m256d nx, ny, nz;
    __m256d red, green, blue;  // the sums
    __m256d weight;            // single-precision values, held exactly
    __m256d reflections;
};

[[gnu::target("avx2")]] inline double Lane(__m256d v, int lane) {
    alignas(32) double values[4];
    _mm256_store_pd(values, v);
    return values[lane];
}

[[gnu::target("avx2")]] inline void SetLane(__m256d& v, int lane, double value) {
    alignas(32) double values[4];
    _mm256_store_pd(values, v);
    values[lane] = value;
    v = _mm256_load_pd(values);
}

// The lanes in `lanes` test the object for their nearest hit: a distance
// that Accepts takes becomes the lane's nearest hit, with the normal the
// one-ray test gives.
[[gnu::target("avx2")]] inline void TryObjectPacket(const PreparedObject& object, RayPacket& p, unsigned lanes,
                                                    const ViewBasis& view, std::int64_t* tests) {
    const __m256d ox = _mm256_sub_pd(p.ox, Splat(object.centre.x));
    const __m256d oy = _mm256_sub_pd(p.oy, Splat(object.centre.y));
    const __m256d oz = _mm256_sub_pd(p.oz, Splat(object.centre.z));
    const __m256d dx = p.dx, dy = p.dy, dz = p.dz;
    const __m256d far = Splat(view.farDistance), zero = _mm256_setzero_pd();
    const PacketDistance hit = DistancesOf(object, ox, oy, oz, dx, dy, dz, far, MaskOf(lanes));
    const __m256d t = hit.t;
    if (tests) *tests += std::popcount(BitsOf(hit.tested));
    // Accepts, lane by lane.
    const __m256d index = Splat(object.index);
    const __m256d inRange =
        _mm256_and_pd(_mm256_cmp_pd(far, t, _CMP_GT_OQ), _mm256_cmp_pd(t, Splat(view.hitEpsilon), _CMP_GT_OQ));
    const __m256d nearer = _mm256_or_pd(
        _mm256_cmp_pd(t, p.nearest, _CMP_LT_OQ),
        _mm256_and_pd(_mm256_cmp_pd(t, p.nearest, _CMP_EQ_OQ), _mm256_cmp_pd(index, p.hit, _CMP_LT_OQ)));
    const __m256d accepted = _mm256_and_pd(hit.tested, _mm256_and_pd(inRange, nearer));
    if (BitsOf(accepted) == 0) return;
    p.nearest = Select(accepted, t, p.nearest);
    p.hit = Select(accepted, index, p.hit);
    __m256d nx, ny, nz;
    if (object.test == TestKind::Ellipsoid) {
        // EllipsoidNormal: the gradient at the hit, made unit.
        const __m256d gx = _mm256_mul_pd(Splat(object.size.x), _mm256_add_pd(ox, _mm256_mul_pd(t, dx)));
        const __m256d gy = _mm256_mul_pd(Splat(object.size.y), _mm256_add_pd(oy, _mm256_mul_pd(t, dy)));
        const __m256d gz = _mm256_mul_pd(Splat(object.size.z), _mm256_add_pd(oz, _mm256_mul_pd(t, dz)));
        const __m256d length = _mm256_sqrt_pd(DotAvx2(gx, gy, gz, gx, gy, gz));
        nx = _mm256_div_pd(gx, length);
        ny = _mm256_div_pd(gy, length);
        nz = _mm256_div_pd(gz, length);
    } else {
        // BoxNormal of an accepted hit (t < far): -d / |d| on the face's axis, 0 on the others.
        nx = Select(hit.axisX, _mm256_div_pd(Negate(dx), AbsAvx2(dx)), zero);
        ny = Select(hit.axisY, _mm256_div_pd(Negate(dy), AbsAvx2(dy)), zero);
        nz = Select(hit.axisZ, _mm256_div_pd(Negate(dz), AbsAvx2(dz)), zero);
    }
    p.nx = Select(accepted, nx, p.nx);
    p.ny = Select(accepted, ny, p.ny);
    p.nz = Select(accepted, nz, p.nz);
}

// The packet's rays as intervals, for the shared culling: per axis the
// least and greatest origin coordinate and reciprocal direction component
// (SlabRayOf) over the lanes, whose reciprocals all have one sign.
struct PacketSlab {
    // Per axis: the origin bound that makes the entry least and the one
    // that makes the exit greatest, the least and greatest reciprocal, each
    // in every lane; and whether the reciprocals are negative.
    __m256d enterOrigin[3], leaveOrigin[3];
    __m256d least[3], most[3];
    bool negative[3];
};

// The least and the greatest value of the lanes in `active`.
[[gnu::target("avx2")]] inline __m256d LeastOf(__m256d v, __m256d active) {
    v = Select(active, v, Splat(INFINITY));
    v = _mm256_min_pd(v, _mm256_permute2f128_pd(v, v, 1));
    return _mm256_min_pd(v, _mm256_permute_pd(v, 5));
}

[[gnu::target("avx2")]] inline __m256d MostOf(__m256d v, __m256d active) {
    v = Select(active, v, Splat(-INFINITY));
    v = _mm256_max_pd(v, _mm256_permute2f128_pd(v, v, 1));
    return _mm256_max_pd(v, _mm256_permute_pd(v, 5));
}

// Sets up one axis of the packet's slab from the lanes' origin coordinates
// o and direction components d; false when one of them is not finite or
// the reciprocals (SlabRayOf's, lane by lane) differ in sign.
[[gnu::target("avx2")]] inline bool SetUpSlabAxis(__m256d o, __m256d d, unsigned lanes, PacketSlab& slab, int axis) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d finite = _mm256_and_pd(_mm256_cmp_pd(_mm256_mul_pd(o, zero), zero, _CMP_EQ_OQ),
                                         _mm256_cmp_pd(_mm256_mul_pd(d, zero), zero, _CMP_EQ_OQ));
    if ((BitsOf(finite) & lanes) != lanes) return false;
    const __m256d tiny = _mm256_cmp_pd(AbsAvx2(d), Splat(1e-300), _CMP_LT_OQ);
    const __m256d huge = _mm256_or_pd(_mm256_and_pd(d, Splat(-0.0)), Splat(1e300));
    const __m256d i = Select(tiny, huge, _mm256_div_pd(Splat(1), d));
    const unsigned negatives = BitsOf(_mm256_cmp_pd(i, zero, _CMP_LT_OQ)) & lanes;
    if (negatives != 0 && negatives != lanes) return false;
    const __m256d active = MaskOf(lanes);
    const __m256d low = LeastOf(o, active), high = MostOf(o, active);
    slab.negative[axis] = negatives != 0;
    slab.enterOrigin[axis] = negatives != 0 ? low : high;
    slab.leaveOrigin[axis] = negatives != 0 ? high : low;
    slab.least[axis] = LeastOf(i, active);
    slab.most[axis] = MostOf(i, active);
    return true;
}

// One axis of MeetQuadPacket.
[[gnu::target("avx2")]] inline void SlabPacketAxis(const double* min, const double* max, const PacketSlab& slab,
                                                   int axis, __m256d& entry, __m256d& exit) {
    const __m256d least = slab.least[axis], most = slab.most[axis];
    const __m256d a = _mm256_sub_pd(_mm256_load_pd(slab.negative[axis] ? max : min), slab.enterOrigin[axis]);
    const __m256d b = _mm256_sub_pd(_mm256_load_pd(slab.negative[axis] ? min : max), slab.leaveOrigin[axis]);
    entry = _mm256_max_pd(entry, _mm256_min_pd(_mm256_mul_pd(a, least), _mm256_mul_pd(a, most)));
    exit = _mm256_min_pd(exit, _mm256_max_pd(_mm256_mul_pd(b, least), _mm256_mul_pd(b, most)));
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
// o_min and o_max swap. So wherever a lane's own slab test (MeetQuadOf<lanes::Avx2Lanes>) finds the
// box, this one finds it too, with tNear at most that lane's. Empty lanes
// (+inf, -inf) enter at +inf and leave at -inf, as there.
[[gnu::target("avx2")]] inline unsigned MeetQuadPacket(const BoxQuad& quad, const PacketSlab& slab, double tMin,
                                                       double tMax, double tNear[4]) {
    __m256d entry = Splat(tMin), exit = Splat(tMax);
    SlabPacketAxis(quad.minX, quad.maxX, slab, 0, entry, exit);
    SlabPacketAxis(quad.minY, quad.maxY, slab, 1, entry, exit);
    SlabPacketAxis(quad.minZ, quad.maxZ, slab, 2, entry, exit);
    _mm256_storeu_pd(tNear, entry);
    return BitsOf(_mm256_cmp_pd(entry, exit, _CMP_LE_OQ));
}

// One lane's state as a TraceState, and back: for the searches made lane by lane.
[[gnu::target("avx2")]] inline TraceState LaneState(const RayPacket& p, int lane) {
    TraceState st;
    st.origin = {Lane(p.ox, lane), Lane(p.oy, lane), Lane(p.oz, lane)};
    st.direction = {Lane(p.dx, lane), Lane(p.dy, lane), Lane(p.dz, lane)};
    st.nearest = Lane(p.nearest, lane);
    st.hitObject = static_cast<int>(Lane(p.hit, lane));
    st.hitNormal = {Lane(p.nx, lane), Lane(p.ny, lane), Lane(p.nz, lane)};
    return st;
}

[[gnu::target("avx2")]] inline void StoreSearch(RayPacket& p, int lane, const TraceState& st) {
    SetLane(p.nearest, lane, st.nearest);
    SetLane(p.hit, lane, st.hitObject);
    SetLane(p.nx, lane, st.hitNormal.x);
    SetLane(p.ny, lane, st.hitNormal.y);
    SetLane(p.nz, lane, st.hitNormal.z);
}

// The lanes whose ray from the hit point (p's origins, on `object`, with
// p's normals) along d leaves the object so that its exact test cannot be
// accepted: SparedObject, lane by lane, for lanes that hit this object.
[[gnu::target("avx2")]] inline __m256d SparedLanes(const PreparedObject& object, const RayPacket& p, __m256d dx,
                                                   __m256d dy, __m256d dz) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d ox = _mm256_sub_pd(p.ox, Splat(object.centre.x));
    const __m256d oy = _mm256_sub_pd(p.oy, Splat(object.centre.y));
    const __m256d oz = _mm256_sub_pd(p.oz, Splat(object.centre.z));
    const __m256d sx = Splat(object.size.x), sy = Splat(object.size.y), sz = Splat(object.size.z);
    if (object.test == TestKind::Ellipsoid) {
        const __m256d b = DotAvx2(_mm256_mul_pd(sx, ox), _mm256_mul_pd(sy, oy), _mm256_mul_pd(sz, oz), dx, dy, dz);
        return _mm256_cmp_pd(b, zero, _CMP_NLT_UQ);
    }
    // LeavesBox: the axis of the face the hit lies on, the first whose
    // normal component is not 0.
    const __m256d onX = _mm256_cmp_pd(p.nx, zero, _CMP_NEQ_UQ);
    const __m256d onY = _mm256_andnot_pd(onX, _mm256_cmp_pd(p.ny, zero, _CMP_NEQ_UQ));
    const __m256d onZ = _mm256_andnot_pd(_mm256_or_pd(onX, onY), _mm256_cmp_pd(p.nz, zero, _CMP_NEQ_UQ));
    const __m256d oa = Select(onX, ox, Select(onY, oy, oz));
    const __m256d sa = Select(onX, sx, Select(onY, sy, sz));
    const __m256d da = Select(onX, dx, Select(onY, dy, dz));
    const __m256d side = Select(onX, p.nx, Select(onY, p.ny, p.nz));
    const __m256d slack = Splat(-object.leaveSlack), steepness = Splat(object.leaveSteepness);
    const __m256d outward = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(oa, zero, _CMP_GE_OQ), _mm256_cmp_pd(_mm256_sub_pd(oa, sa), slack, _CMP_GE_OQ)),
        _mm256_cmp_pd(da, steepness, _CMP_GE_OQ));
    const __m256d inward = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(oa, zero, _CMP_LT_OQ),
                      _mm256_cmp_pd(Negate(_mm256_add_pd(oa, sa)), slack, _CMP_GE_OQ)),
        _mm256_cmp_pd(Negate(da), steepness, _CMP_GE_OQ));
    const __m256d leaves = Select(_mm256_cmp_pd(side, zero, _CMP_GT_OQ), outward, inward);
    return _mm256_and_pd(leaves, _mm256_or_pd(onX, _mm256_or_pd(onY, onZ)));
}

// The nearest hits of the lanes in `lanes`, which all leave the prepared
// object `leaving` and whose rays `slab` holds as intervals.
[[gnu::target("avx2")]] inline void NearestReflectedTogether(const Data& data, RayPacket& p, unsigned lanes,
                                                             int leaving, const PacketSlab& slab,
                                                             std::int64_t* tests) {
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
    if ((BitsOf(SparedLanes(left, p, p.dx, p.dy, p.dz)) & lanes) != lanes)
        candidates[static_cast<std::size_t>(count++)] = {-INFINITY, leaving};
    if (data.ground >= 0 && data.ground != leaving) {
        double near[4];
        if (MeetQuadPacket(data.groundQuad, slab, tMin, tMax, near) & 1u)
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
        for (unsigned groups = MeetQuadPacket(bounds, slab, tMin, tMax, groupNear); groups != 0;
             groups &= groups - 1) {
            const std::size_t group = quad * 4 + static_cast<std::size_t>(std::countr_zero(groups));
            const BoxQuad& boxes = static_cast<int>(group) == leavingGroup
                                       ? data.boxesWithout[static_cast<std::size_t>(leaving)]
                                       : groupBoxes[group];
            double boxNear[4];
            for (unsigned met = MeetQuadPacket(boxes, slab, tMin, tMax, boxNear); met != 0; met &= met - 1) {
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
    const __m256d active = MaskOf(lanes);
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates[static_cast<std::size_t>(i)];
        const unsigned wanted =
            lanes & ~BitsOf(_mm256_and_pd(active, _mm256_cmp_pd(Splat(c.tNear), p.nearest, _CMP_GT_OQ)));
        if (wanted == 0) break;
        TryObjectPacket(data.objects[static_cast<std::size_t>(c.object)], p, wanted, data.view, tests);
    }
}

// The lanes whose direction components have the sign bits of lane
// `first`'s, axis by axis: whose reciprocals (SlabRayOf) share its octant.
[[gnu::target("avx2")]] inline unsigned SameOctant(const RayPacket& p, int first) {
    unsigned same = 0xFu;
    for (const __m256d d : {p.dx, p.dy, p.dz}) {
        const unsigned negative = BitsOf(d);
        same &= (negative >> first & 1u) != 0 ? negative : ~negative;
    }
    return same;
}

// The reflected rays' nearest hits. Lanes that leave the same object with
// their directions in the same octant share one culling (MeetQuadPacket)
// and each candidate's exact test is made for all of them
// (NearestReflectedTogether); a lane with no such partner searches alone,
// as TraceCulled would.
[[gnu::target("avx2")]] inline void NearestReflected(const Data& data, RayPacket& p, unsigned lanes,
                                                     std::int64_t* tests) {
    while (lanes != 0) {
        const int first = std::countr_zero(lanes);
        const double leavingRow = Lane(p.hit, first);
        const int leaving = data.preparedOf[static_cast<std::size_t>(leavingRow)];
        const unsigned together =
            lanes & BitsOf(_mm256_cmp_pd(p.hit, Splat(leavingRow), _CMP_EQ_OQ)) & SameOctant(p, first);
        PacketSlab slab;
        if (leaving >= 0 && std::popcount(together) >= 2 && SetUpSlabAxis(p.ox, p.dx, together, slab, 0) &&
            SetUpSlabAxis(p.oy, p.dy, together, slab, 1) && SetUpSlabAxis(p.oz, p.dz, together, slab, 2)) {
            NearestReflectedTogether(data, p, together, leaving, slab, tests);
            lanes &= ~together;
            continue;
        }
        TraceState st = LaneState(p, first);
        if (Finite(st.origin) && Finite(st.direction))
            NearestByBoxes<MeetQuadOf<lanes::Avx2Lanes>>(data, st,
                                         SparedObject(data, st.hitObject, st.origin, st.hitNormal, st.direction),
                                         tests);
        else
            NearestOfAll(data, st, tests);
        StoreSearch(p, first, st);
        lanes &= lanes - 1;
    }
}

// Column c of the four lanes' material rows.
[[gnu::target("avx2")]] inline __m256d ColumnOf(const std::array<double, TableColumns>* const* material, int c) {
    const auto k = static_cast<std::size_t>(c);
    return _mm256_set_pd((*material[3])[k], (*material[2])[k], (*material[1])[k], (*material[0])[k]);
}

// A channel's contribution: ((diffuse factor · diffuse + ambient) · colour
// + highlight factor · highlight) · weight, as ShadeHit works it out.
[[gnu::target("avx2")]] inline __m256d Contribution(__m256d mDiffuse, __m256d mAmbient, __m256d mHighlight,
                                                    __m256d diffuse, __m256d highlight, __m256d weight,
                                                    __m256d colour) {
    const __m256d lit = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(mDiffuse, diffuse), mAmbient), colour);
    return _mm256_mul_pd(_mm256_add_pd(lit, _mm256_mul_pd(mHighlight, highlight)), weight);
}

// CellOf, lane by lane: 0 for a value not at least 0 (NaN included),
// cells - 1 from cells - 1 on, else the value truncated.
[[gnu::target("avx2")]] inline __m128i CellsOf(__m256d scaled, int cells) {
    const __m256d low = Select(_mm256_cmp_pd(scaled, _mm256_setzero_pd(), _CMP_GE_OQ), scaled, _mm256_setzero_pd());
    return _mm256_cvttpd_epi32(_mm256_min_pd(low, Splat(cells - 1)));
}

// The lanes in `lanes` whose shadow ray, from the hit point along the light,
// meets an object: BlockedInGrid for each. Lanes whose points fall in one
// cell of the shadow grid walk its list together, each candidate tested for
// all of them at once; a lane takes a candidate only where its own walk
// would (the light reach, the object it leaves, the shadow window), so
// each finds the blockers it would find alone, and stops counting tests
// where it would stop: at its first blocker.
[[gnu::target("avx2")]] inline unsigned BlockedPacket(const Data& data, const RayPacket& p, unsigned lanes,
                                                     TraceCounts* counts) {
    const ViewBasis& view = data.view;
    if (counts) counts->shadowRays += std::popcount(lanes);
    std::int64_t* tests = counts ? &counts->shadowTests : nullptr;
    const __m256d zero = _mm256_setzero_pd();
    unsigned blocked = 0;
    // A point that is not finite tests every object, as BlockedByAny does.
    const unsigned finite =
        BitsOf(_mm256_cmp_pd(DotAvx2(p.ox, p.oy, p.oz, zero, zero, zero), zero, _CMP_EQ_OQ));
    for (unsigned rest = lanes & ~finite; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        if (BlockedByAny(data, {Lane(p.ox, lane), Lane(p.oy, lane), Lane(p.oz, lane)}, tests)) blocked |= 1u << lane;
    }
    lanes &= finite;
    if (lanes == 0) return blocked;

    // Each point's cell (CellOf, lane by lane) and how far along the light it lies.
    const __m256d u = DotAvx2(p.ox, p.oy, p.oz, Splat(data.gridU.x), Splat(data.gridU.y), Splat(data.gridU.z));
    const __m256d v = DotAvx2(p.ox, p.oy, p.oz, Splat(data.gridV.x), Splat(data.gridV.y), Splat(data.gridV.z));
    const __m128i cu =
        CellsOf(_mm256_mul_pd(_mm256_sub_pd(u, Splat(data.gridU0)), Splat(data.gridScale)), data.gridColumns);
    const __m128i cv =
        CellsOf(_mm256_mul_pd(_mm256_sub_pd(v, Splat(data.gridV0)), Splat(data.gridScale)), data.gridRows);
    alignas(16) int cell[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cell),
                    _mm_add_epi32(_mm_mullo_epi32(cv, _mm_set1_epi32(data.gridColumns)), cu));
    const __m256d alongLanes =
        DotAvx2(p.ox, p.oy, p.oz, Splat(view.light.x), Splat(view.light.y), Splat(view.light.z));

    // The object each lane leaves without a test (SparedObject), or -1.
    __m256d leavingLanes = Splat(-1);
    const int first = std::countr_zero(lanes);
    const double firstHit = Lane(p.hit, first);
    const int k = data.preparedOf[static_cast<std::size_t>(firstHit)];
    const __m256d lx = Splat(view.light.x), ly = Splat(view.light.y), lz = Splat(view.light.z);
    if ((BitsOf(_mm256_cmp_pd(p.hit, Splat(firstHit), _CMP_EQ_OQ)) & lanes) == lanes) {
        if (k >= 0)
            leavingLanes = Select(SparedLanes(data.objects[static_cast<std::size_t>(k)], p, lx, ly, lz), Splat(k),
                                  leavingLanes);
    } else {
        for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            const Vec3 point{Lane(p.ox, lane), Lane(p.oy, lane), Lane(p.oz, lane)};
            const Vec3 normal{Lane(p.nx, lane), Lane(p.ny, lane), Lane(p.nz, lane)};
            SetLane(leavingLanes, lane,
                    SparedObject(data, static_cast<int>(Lane(p.hit, lane)), point, normal, view.light));
        }
    }
    const __m256d far = Splat(view.farDistance), epsilon = Splat(view.hitEpsilon);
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
            // along the light, not leaving it, inside its shadow window.
            __m256d wanted = _mm256_cmp_pd(Splat(lightReach[*item]), alongLanes, _CMP_NLT_UQ);
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(Splat(*item), leavingLanes, _CMP_NEQ_UQ));
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(p.ox, Splat(w.min.x), _CMP_NLT_UQ));
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(p.ox, Splat(w.max.x), _CMP_NGT_UQ));
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(p.oy, Splat(w.min.y), _CMP_NLT_UQ));
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(p.oy, Splat(w.max.y), _CMP_NGT_UQ));
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(p.oz, Splat(w.min.z), _CMP_NLT_UQ));
            wanted = _mm256_and_pd(wanted, _mm256_cmp_pd(p.oz, Splat(w.max.z), _CMP_NGT_UQ));
            wanted = _mm256_and_pd(wanted, MaskOf(group));
            if (BitsOf(wanted) == 0) continue;
            const PreparedObject& object = objects[*item];
            const PacketDistance d = DistancesOf(object, _mm256_sub_pd(p.ox, Splat(object.centre.x)),
                                                 _mm256_sub_pd(p.oy, Splat(object.centre.y)),
                                                 _mm256_sub_pd(p.oz, Splat(object.centre.z)), lx, ly, lz, far, wanted);
            if (tests) *tests += std::popcount(BitsOf(d.tested));
            const unsigned meets = BitsOf(_mm256_and_pd(
                d.tested, _mm256_and_pd(_mm256_cmp_pd(far, d.t, _CMP_GT_OQ), _mm256_cmp_pd(d.t, epsilon, _CMP_GT_OQ))));
            blocked |= meets;
            group &= ~meets;
        }
    }
    return blocked;
}

// The checker cells of one coordinate (MaterialOfHit's cell), lane by lane:
// floor(|v| / checkerSize) as a float, 1 more where v = coordinate + 100 < 0.
[[gnu::target("avx2")]] inline __m128 CheckerCellsOf(__m256d coordinate, double checkerSize) {
    const __m256d v = _mm256_add_pd(coordinate, Splat(100));
    const __m256d whole = _mm256_round_pd(_mm256_div_pd(AbsAvx2(v), Splat(checkerSize)),
                                          _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m128 cell = _mm256_cvtpd_ps(whole);
    const __m128i bits = _mm_set_epi32(8, 4, 2, 1);
    const __m128i negative = _mm_set1_epi32(static_cast<int>(BitsOf(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ))));
    const __m128 below = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(negative, bits), bits));
    return _mm_blendv_ps(cell, _mm_add_ps(cell, _mm_set1_ps(1.0f)), below);
}

// The material row of each lane's hit, as MaterialOfHit chooses it: the
// object's fixed row, or on a checkered object the parity of the sum of the
// hit point's three cells (whole floats), rounded half to even. A lane
// whose row MaterialOfHit would refuse takes it lane by lane, which throws.
[[gnu::target("avx2")]] inline void MaterialRowsOf(const Data& data, const RayPacket& p, unsigned lanes, int* rows) {
    alignas(32) double hit[4];
    _mm256_store_pd(hit, p.hit);
    unsigned checkered = 0;
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        rows[lane] = data.fixedMaterial[static_cast<std::size_t>(hit[lane])];
        if (rows[lane] == -1) checkered |= 1u << lane;
    }
    if (checkered != 0) {
        const double size = data.view.checkerSize;
        const __m128 sum = _mm_add_ps(_mm_add_ps(CheckerCellsOf(p.ox, size), CheckerCellsOf(p.oy, size)),
                                      CheckerCellsOf(p.oz, size));
        const __m256d rounded =
            _mm256_round_pd(_mm256_cvtps_pd(sum), _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
        const unsigned inRange = BitsOf(_mm256_and_pd(_mm256_cmp_pd(rounded, Splat(-2147483648.0), _CMP_GE_OQ),
                                                      _mm256_cmp_pd(rounded, Splat(2147483647.0), _CMP_LE_OQ)));
        alignas(16) std::int32_t whole[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(whole),
                        _mm256_cvtpd_epi32(Select(MaskOf(inRange), rounded, _mm256_setzero_pd())));
        for (unsigned rest = checkered; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            rows[lane] = inRange >> lane & 1 ? whole[lane] % 2 : -2;
        }
    }
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        if (rows[lane] >= 0) continue;
        const auto& object = data.scene.objectTable[static_cast<std::size_t>(hit[lane])];
        const Vec3 point{Lane(p.ox, lane), Lane(p.oy, lane), Lane(p.oz, lane)};
        MaterialOfHit(data.scene, object, point, data.view);  // throws
        throw Failure("material row out of range");
    }
}

// Shades the hits of the lanes in `lanes` (ShadeHit, lane by lane), adds to
// their sums and returns the lanes whose rays go on, with their reflected
// directions set. The shadow rays are traced lane by lane.
[[gnu::target("avx2")]] inline unsigned ShadePacket(const Data& data, RayPacket& p, unsigned lanes,
                                                   TraceCounts* counts) {
    const Scene& scene = data.scene;
    const ViewBasis& view = data.view;
    const __m256d zero = _mm256_setzero_pd();

    // 1. Material.
    const std::array<double, TableColumns>* material[4];
    int squarings[4] = {0, 0, 0, 0};
    int mostSquarings = 0, leastSquarings = INT_MAX;
    const int first = std::countr_zero(lanes);
    int rows[4];
    MaterialRowsOf(data, p, lanes, rows);
    for (int lane = 0; lane < 4; ++lane) {
        if (!(lanes >> lane & 1)) continue;
        const auto row = static_cast<std::size_t>(rows[lane]);
        material[lane] = &scene.materialTable[row];
        squarings[lane] = data.squarings[row];
        if (squarings[lane] < 0) throw Failure("sharpness out of range");
        mostSquarings = std::max(mostSquarings, squarings[lane]);
        leastSquarings = std::min(leastSquarings, squarings[lane]);
    }
    for (int lane = 0; lane < 4; ++lane)
        if (!(lanes >> lane & 1)) material[lane] = material[first];
    // 2. Highlight.
    const __m256d hx = _mm256_sub_pd(Splat(view.light.x), p.dx);
    const __m256d hy = _mm256_sub_pd(Splat(view.light.y), p.dy);
    const __m256d hz = _mm256_sub_pd(Splat(view.light.z), p.dz);
    __m256d highlight = _mm256_div_pd(DotAvx2(p.nx, p.ny, p.nz, hx, hy, hz),
                                      _mm256_add_pd(_mm256_sqrt_pd(DotAvx2(hx, hy, hz, hx, hy, hz)), Splat(HighlightGuard)));
    highlight = Select(_mm256_cmp_pd(highlight, zero, _CMP_LT_OQ), zero, highlight);
    // As many squarings as every lane takes, then the rest lane by lane (a
    // lane outside `lanes` may be squared too: its highlight is not used).
    for (int i = 0; i < leastSquarings; ++i) highlight = _mm256_mul_pd(highlight, highlight);
    const __m128i squaringsOf = _mm_set_epi32(squarings[3], squarings[2], squarings[1], squarings[0]);
    for (int i = leastSquarings; i < mostSquarings; ++i) {
        const __m256d more = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(squaringsOf, _mm_set1_epi32(i))));
        highlight = Select(more, _mm256_mul_pd(highlight, highlight), highlight);
    }

    // 3. Reflected direction.
    const __m256d r = _mm256_mul_pd(Splat(-2), DotAvx2(p.nx, p.ny, p.nz, p.dx, p.dy, p.dz));
    const __m256d rx = _mm256_add_pd(p.dx, _mm256_mul_pd(r, p.nx));
    const __m256d ry = _mm256_add_pd(p.dy, _mm256_mul_pd(r, p.ny));
    const __m256d rz = _mm256_add_pd(p.dz, _mm256_mul_pd(r, p.nz));

    // 4. Diffuse.
    __m256d diffuse = DotAvx2(p.nx, p.ny, p.nz, Splat(view.light.x), Splat(view.light.y), Splat(view.light.z));
    diffuse = Select(_mm256_cmp_pd(diffuse, zero, _CMP_LT_OQ), zero, diffuse);

    // 5. Shadow, where there is light to lose.
    const unsigned searched =
        lanes & BitsOf(_mm256_or_pd(_mm256_cmp_pd(diffuse, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(highlight, zero, _CMP_NEQ_UQ)));
    const unsigned shadowed = searched != 0 ? BlockedPacket(data, p, searched, counts) : 0;
    const __m256d inShadow = MaskOf(shadowed);
    diffuse = Select(inShadow, zero, diffuse);
    highlight = Select(inShadow, zero, highlight);

    // 6. Contribution.
    const __m256d mDiffuse = ColumnOf(material, Material::Diffuse), mAmbient = ColumnOf(material, Material::Ambient);
    const __m256d mHighlight = ColumnOf(material, Material::Highlight);
    const __m256d active = MaskOf(lanes);
    p.red = Select(active, _mm256_add_pd(p.red, Contribution(mDiffuse, mAmbient, mHighlight, diffuse, highlight, p.weight, ColumnOf(material, Material::Red))), p.red);
    p.green = Select(active, _mm256_add_pd(p.green, Contribution(mDiffuse, mAmbient, mHighlight, diffuse, highlight, p.weight, ColumnOf(material, Material::Green))), p.green);
    p.blue = Select(active, _mm256_add_pd(p.blue, Contribution(mDiffuse, mAmbient, mHighlight, diffuse, highlight, p.weight, ColumnOf(material, Material::Blue))), p.blue);

    // 7. Continuation: at most four reflected rays per pixel.
    const __m256d mirror = ColumnOf(material, Material::Mirror);
    const __m256d goesOn = _mm256_and_pd(active, _mm256_and_pd(_mm256_cmp_pd(mirror, zero, _CMP_NEQ_UQ),
                                                                _mm256_cmp_pd(p.reflections, Splat(MaxReflections), _CMP_LT_OQ)));
    p.weight = Select(goesOn, _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(p.weight, mirror))), p.weight);
    p.reflections = Select(goesOn, _mm256_add_pd(p.reflections, Splat(1)), p.reflections);
    p.dx = Select(goesOn, rx, p.dx);
    p.dy = Select(goesOn, ry, p.dy);
    p.dz = Select(goesOn, rz, p.dz);
    return BitsOf(goesOn);
}

// ComponentOfSum of each lane's sum, into components; false, with nothing
// else to rely on, where a lane in `lanes` rounds outside the 16-bit range.
// The rounding is nearbyint's: in the current mode, without an inexact flag.
[[gnu::target("avx2")]] inline bool ComponentsOfSums(__m256d sums, unsigned lanes, std::int32_t* components) {
    const __m256d clamped = Select(_mm256_cmp_pd(sums, Splat(1.0), _CMP_GE_OQ), Splat(ClampedColour), sums);
    const __m256d rounded =
        _mm256_round_pd(_mm256_mul_pd(clamped, Splat(ComponentScale)), _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
    const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(rounded, Splat(-32768.0), _CMP_GE_OQ),
                                          _mm256_cmp_pd(rounded, Splat(32767.0), _CMP_LE_OQ));
    if ((BitsOf(inRange) & lanes) != lanes) return false;
    _mm_store_si128(reinterpret_cast<__m128i*>(components), _mm256_cvtpd_epi32(Select(inRange, rounded, Splat(0))));
    return true;
}

// The lanes in `lanes` from their primary hits (st[lane], as
// NearestFromEyeFour leaves them) to their colours: TraceRays for each.
[[gnu::target("avx2")]] inline void TracePacket(const Data& data, const TraceState* st, unsigned lanes, Rgb* out,
                                               TraceCounts* counts) {
    const unsigned traced = lanes;
    RayPacket p;
    alignas(32) double values[11][4];
    for (int lane = 0; lane < 4; ++lane) {
        const TraceState& s = st[lane];
        const double fields[11] = {s.origin.x,  s.origin.y,  s.origin.z,  s.direction.x,
                                   s.direction.y, s.direction.z, s.nearest, static_cast<double>(s.hitObject),
                                   s.hitNormal.x, s.hitNormal.y, s.hitNormal.z};
        for (int f = 0; f < 11; ++f) values[f][lane] = fields[f];
    }
    __m256d* targets[11] = {&p.ox, &p.oy, &p.oz, &p.dx, &p.dy, &p.dz, &p.nearest, &p.hit, &p.nx, &p.ny, &p.nz};
    for (int f = 0; f < 11; ++f) *targets[f] = _mm256_load_pd(values[f]);
    p.red = p.green = p.blue = _mm256_setzero_pd();
    p.weight = Splat(1);
    p.reflections = _mm256_setzero_pd();
    const __m256d far = Splat(data.view.farDistance);
    for (;;) {
        // Nothing hit: no contribution, and the lane is done.
        lanes &= ~BitsOf(_mm256_cmp_pd(p.nearest, far, _CMP_EQ_OQ));
        if (lanes == 0) break;
        const __m256d active = MaskOf(lanes);
        p.ox = Select(active, _mm256_add_pd(p.ox, _mm256_mul_pd(p.nearest, p.dx)), p.ox);
        p.oy = Select(active, _mm256_add_pd(p.oy, _mm256_mul_pd(p.nearest, p.dy)), p.oy);
        p.oz = Select(active, _mm256_add_pd(p.oz, _mm256_mul_pd(p.nearest, p.dz)), p.oz);
        lanes = ShadePacket(data, p, lanes, counts);
        if (lanes == 0) break;
        if (counts) counts->reflectedRays += std::popcount(lanes);
        p.nearest = Select(MaskOf(lanes), far, p.nearest);
        NearestReflected(data, p, lanes, counts ? &counts->reflectedTests : nullptr);
    }
    alignas(16) std::int32_t red[4], green[4], blue[4];
    if (!ComponentsOfSums(p.red, traced, red) || !ComponentsOfSums(p.green, traced, green) ||
        !ComponentsOfSums(p.blue, traced, blue)) {
        // A sum that rounds out of range: the lanes one at a time, so that
        // the failure is ComponentOfSum's own.
        alignas(32) double sums[3][4];
        _mm256_store_pd(sums[0], p.red);
        _mm256_store_pd(sums[1], p.green);
        _mm256_store_pd(sums[2], p.blue);
        for (unsigned rest = traced; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            out[lane] = {ComponentOfSum(sums[0][lane]), ComponentOfSum(sums[1][lane]), ComponentOfSum(sums[2][lane])};
        }
        return;
    }
    for (unsigned rest = traced; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = {static_cast<std::int16_t>(red[lane]), static_cast<std::int16_t>(green[lane]),
                     static_cast<std::int16_t>(blue[lane])};
    }
}
