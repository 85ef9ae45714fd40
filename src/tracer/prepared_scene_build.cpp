// Building a PreparedScene: the switched-on objects, their enlarged
// bounding boxes, and for each kind of ray the structure its culling reads.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "tracer/prepared_scene_data.h"
#include "tracer/trace_constants.h"

namespace tessaro::prepared {

using namespace trace_steps;

namespace {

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
    // a = (px - W/2)/P, b = (H/2 - py)/P (P = PixelsPerUnit), so a point at camera coordinates
    // (x, y, z) = (q·Right, q·Up, -q·Back), q = point - eye, lies on the ray
    // of px = W/2 + P·s·x/z, py = H/2 - P·s·y/z. A box wholly in front of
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
            const double sx = halfW + PixelsPerUnit * s * x / z, sy = halfH - PixelsPerUnit * s * y / z;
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

// Splits objects into groups of up to N that lie close together: halves
// along the longest spread of their centres, each but the last half a
// multiple of N.
template <std::size_t N>
void SplitIntoGroups(const Data& data, std::vector<int>::iterator begin, std::vector<int>::iterator end,
                     std::vector<std::vector<int>>& groups) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (size <= N) {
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
    const auto middle = begin + static_cast<std::ptrdiff_t>(N * ((size + 2 * N - 1) / (2 * N)));
    std::nth_element(begin, middle, end, [&](int a, int b) { return centre(a, axis) < centre(b, axis); });
    SplitIntoGroups<N>(data, begin, middle, groups);
    SplitIntoGroups<N>(data, middle, end, groups);
}

template <std::size_t N>
void SetLane(BoxLanes<N>& lanes, std::size_t lane, const Bounds& b) {
    lanes.minX[lane] = b.min.x;
    lanes.minY[lane] = b.min.y;
    lanes.minZ[lane] = b.min.z;
    lanes.maxX[lane] = b.max.x;
    lanes.maxY[lane] = b.max.y;
    lanes.maxZ[lane] = b.max.z;
}

constexpr Bounds EmptyBox{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};

template <std::size_t N>
BoxLanes<N> EmptyLanes() {
    BoxLanes<N> lanes;
    for (std::size_t lane = 0; lane < N; ++lane) SetLane(lanes, lane, EmptyBox);
    return lanes;
}

// The groups of N for data's objects; data.ground is set.
template <std::size_t N>
void BuildGroups(const Data& data, BoxGroups<N>& out) {
    const std::size_t count = data.objects.size();
    std::vector<int> ids;
    for (std::size_t k = 0; k < count; ++k)
        if (static_cast<int>(k) != data.ground) ids.push_back(static_cast<int>(k));
    out.ground = EmptyLanes<N>();
    if (data.ground >= 0) SetLane(out.ground, 0, data.bounds[static_cast<std::size_t>(data.ground)]);

    std::vector<std::vector<int>> groups;
    SplitIntoGroups<N>(data, ids.begin(), ids.end(), groups);
    out.bounds.assign((groups.size() + N - 1) / N, EmptyLanes<N>());
    out.boxes.assign(groups.size(), EmptyLanes<N>());
    out.members.assign(groups.size(), {});
    out.groupOf.assign(count, -1);
    out.boundsWithout.assign(count, EmptyLanes<N>());
    out.boxesWithout.assign(count, EmptyLanes<N>());
    // The bounds of a group's members, leaving out the one in lane `without`.
    auto boundsOf = [&](const std::vector<int>& members, std::size_t without) {
        Bounds all = EmptyBox;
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
            SetLane(out.boxes[g], lane, data.bounds[static_cast<std::size_t>(k)]);
            out.members[g][lane] = static_cast<std::uint16_t>(k);
        }
        SetLane(out.bounds[g / N], g % N, boundsOf(groups[g], groups[g].size()));
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t lane = 0; lane < groups[g].size(); ++lane) {
            const auto k = static_cast<std::size_t>(groups[g][lane]);
            out.groupOf[k] = static_cast<int>(g);
            out.boundsWithout[k] = out.bounds[g / N];
            SetLane(out.boundsWithout[k], g % N, boundsOf(groups[g], lane));
            out.boxesWithout[k] = out.boxes[g];
            SetLane(out.boxesWithout[k], lane, EmptyBox);
        }
}

void BuildGroups(Data& data) {
    for (std::size_t k = 0; k < data.objects.size(); ++k)
        if (data.objects[k].index == 0 && data.objects[k].test == TestKind::Box) data.ground = static_cast<int>(k);
    BuildGroups(data, data.quads);
    BuildGroups(data, data.octets);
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
    // Each cell lists its objects by their reach along the light, farthest
    // first: a walk can stop at the first object that lies wholly behind
    // its points.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        return data.lightReach[static_cast<std::size_t>(i)] > data.lightReach[static_cast<std::size_t>(j)];
    });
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
           PixelsPerUnit * view.screenScale >= 1e-3 * (data.width + data.height) && data.width > 0 && data.height > 0;
}

}  // namespace

std::shared_ptr<const Data> BuildPreparedScene(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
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

    ChooseSearch(*data, method);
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
    ChooseSearch(*data, method);
    return data;
}

}  // namespace tessaro::prepared
