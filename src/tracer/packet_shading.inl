// The shading of rays traced side by side (see packet_search.inl): each
// lane's hit shaded, its shadow ray walked, its light added up and its
// reflected ray set going, with the IEEE operations of ShadeHit
// (trace_steps.h) lane by lane, in its order; and the loop that takes a
// packet from its primary hits to its colours. Included by culled_search.h
// inside its anonymous namespace, after packet_search.inl.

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
