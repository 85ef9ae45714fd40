// The inside of a PreparedScene: the data built for one scene, view,
// switch state and picture size (prepared_scene_build.cpp), which the
// searches (prepared_scene_search.cpp) read. Internal to the tracer.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tracer/prepared_scene.h"
#include "tracer/trace_steps.h"

namespace tessaro::prepared {

using trace_steps::TestKind;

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

// N boxes, coordinate by coordinate. An unused lane holds the empty box
// min = +inf, max = -inf, which no ray meets.
template <std::size_t N>
struct alignas(64) BoxLanes {
    double minX[N], minY[N], minZ[N], maxX[N], maxY[N], maxZ[N];
};
using BoxQuad = BoxLanes<4>;

// The objects but the ground in groups of up to N that lie close together,
// for the reflected rays' box tests, N boxes a test: group g's bounds in
// lane g % N of bounds[g / N], its members' boxes in boxes[g]. The ground
// (object 0 as a box) is in no group: it would make its group's bounds
// cover most of the scene. Its box is tested on its own, in lane 0 of
// `ground`.
template <std::size_t N>
struct BoxGroups {
    std::vector<BoxLanes<N>> bounds;
    std::vector<BoxLanes<N>> boxes;
    std::vector<std::array<std::uint16_t, N>> members;
    BoxLanes<N> ground;
    // Per object in a group: its group's place, and the group's bounds and
    // boxes without it, for the rays that leave it.
    std::vector<int> groupOf;
    std::vector<BoxLanes<N>> boundsWithout;  // the lanes holding its group's bounds
    std::vector<BoxLanes<N>> boxesWithout;   // its group's boxes, its own lane empty
};

// One list of prepared objects per cell of a grid, stored back to back.
struct CellLists {
    std::vector<std::uint32_t> start;  // cell c holds items[start[c] .. start[c + 1])
    std::vector<std::uint16_t> items;
};


}  // namespace tessaro::prepared

namespace tessaro {

struct PreparedScene::Data {
    Scene scene;
    ViewBasis view;
    ObjectSwitches switches;
    int width = 0, height = 0;
    bool culls = false;
    // Traces the point (x, y), which lies in pixel (px, py): |x - px| and
    // |y - py| are at most 1/2. The pixel chooses the screen tile.
    Rgb (*trace)(const Data&, int px, int py, double x, double y, TraceCounts* counts) = nullptr;
    // Traces the points (x[i], y) of lanes i in `lanes` (bits 0 to
    // RowLanes - 1), which lie in pixels (px + i, py), into out[i]: each as
    // trace would.
    void (*traceRow)(const Data&, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                     TraceCounts* counts) = nullptr;
    // The terms of pixel (px, py) (TraceTerms), into `terms`.
    void (*traceTerms)(const Data&, int px, int py, PixelTerms& terms) = nullptr;
    // The terms of pixels (px + i, py) of lanes i in `lanes` (bits 0 to
    // RowLanes - 1), into out[i]: each as traceTerms would.
    void (*traceTermsRow)(const Data&, int px, int py, unsigned lanes, PixelTerms* out) = nullptr;
    TraceMethod method = TraceMethod::Plain;  // the one chosen: never Fastest

    std::vector<prepared::PreparedObject> objects;  // switched-on objects in index order
    std::vector<int> preparedOf;          // per table row: its place in objects, or -1
    std::vector<prepared::Bounds> bounds;           // their enlarged boxes

    // Primary rays: screen tiles, each listing the objects whose box may
    // cover one of its pixels, sorted by eyeDistance.
    bool tiles = false;
    int tileWidth = 16, tileHeight = 4, tileColumns = 0, tileRows = 0;
    std::vector<double> eyeDistance;  // per object: no hit from the eye is nearer
    std::vector<prepared::PixelRect> pixelRects;  // per object: the pixels whose ray may meet its box
    prepared::CellLists tileLists;

    // Reflected rays: the objects in groups of four and of eight, for box
    // tests four and eight boxes wide.
    int ground = -1;  // the ground's place in objects, or -1
    prepared::BoxGroups<4> quads;
    prepared::BoxGroups<8> octets;

    // Shadow rays: a grid over the plane across the light, coordinates
    // (p · gridU, p · gridV); each cell lists the objects whose box's
    // shadow column crosses it, by their lightReach, greatest first.
    Vec3 gridU, gridV;
    double gridU0 = 0, gridV0 = 0, gridScale = 1;
    int gridColumns = 0, gridRows = 0;
    prepared::CellLists cellLists;
    std::vector<double> lightReach;  // per object: max of p · light over its box
    // Per object: where a point must lie, axis by axis, for a ray from it
    // along the light to meet the object's box.
    std::vector<prepared::Bounds> shadowWindow;

    // Shading four rays at once: per object table row the material row it
    // always takes, -1 where it is checkered, -2 where MaterialOfHit would
    // fail; per material row how often its highlight is squared, -1 where
    // the rounding would fail.
    std::array<int, TableRows> fixedMaterial{};
    std::array<int, TableRows> squarings{};
};

}  // namespace tessaro

namespace tessaro::prepared {

using Data = PreparedScene::Data;

// The groups for box tests N wide.
template <std::size_t N>
inline const BoxGroups<N>& GroupsOf(const Data& data) {
    if constexpr (N == 4) return data.quads;
    else return data.octets;
}

// x · 0 is 0 for finite x and NaN for an infinity or NaN.
inline bool Finite(Vec3 v) { return v.x * 0 + v.y * 0 + v.z * 0 == 0; }

// Cell index of a coordinate already scaled to cells, clamped to 0..cells-1.
inline int CellOf(double scaled, int cells) {
    if (!(scaled >= 0)) return 0;
    if (scaled >= cells) return cells - 1;
    return static_cast<int>(scaled);
}

// Builds the data and chooses its search.
std::shared_ptr<const Data> BuildPreparedScene(const Scene& scene, const ViewBasis& view,
                                               const ObjectSwitches& switches, int width, int height,
                                               TraceMethod method);

// A set of entry points of the culled search.
struct SearchEntries {
    decltype(Data::trace) trace;
    decltype(Data::traceRow) traceRow;
    decltype(Data::traceTerms) traceTerms;
    decltype(Data::traceTermsRow) traceTermsRow;
};

// The entry points made for AVX2 (search_avx2.cpp) and for AVX-512
// (search_avx512.cpp): each only for a processor that has those instructions.
SearchEntries Avx2Search();
SearchEntries Avx512Search();

// Sets data's entry points and data.method: the plain loops where the data
// does not cull, else the culled search in the lanes `method`, the
// processor and TESSARO_LANES allow.
void ChooseSearch(Data& data, TraceMethod method);

}  // namespace tessaro::prepared
