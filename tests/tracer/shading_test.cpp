#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

using namespace test;

const double Diagonal = std::sqrt(0.5);

TEST(TracePixel, PrimaryRayThatHitsNothingIsBlack) {
    const Scene scene = MakeScene({Box({0, 0, 10}, {1, 1, 1}, 2)}, {{2, Surface{.ambient = 0.5}}});
    EXPECT_EQ(CentrePixel(scene, LookingAlongMinusZ({0, 0, 0}, {0, 1, 0})), (Rgb{0, 0, 0}));
}

// A flat square in the plane z = 0, seen from the eye straight along -z,
// so that the hit distance is exactly the eye's z.
struct DistanceCase {
    const char* name;
    double eyeZ;
    bool drawn;
    friend void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }
};

class HitDistanceTest : public testing::TestWithParam<DistanceCase> {};

TEST_P(HitDistanceTest, CountsOnlyBetweenEpsilonAndFarDistanceExclusive) {
    const Scene scene = MakeScene({Box({0, 0, 0}, {1, 1, 0}, 2)}, {{2, Surface{.ambient = 0.2}}});
    const Rgb colour = CentrePixel(scene, LookingAlongMinusZ({0, 0, GetParam().eyeZ}, {0, 1, 0}));
    EXPECT_EQ(colour, GetParam().drawn ? (Rgb{51, 51, 51}) : (Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Distances, HitDistanceTest,
    testing::Values(DistanceCase{"AtEpsilon", 0.001, false},
                    DistanceCase{"JustBeyondEpsilon", std::nextafter(0.001, 1.0), true},
                    DistanceCase{"JustBeforeFar", std::nextafter(1000.0, 0.0), true},
                    DistanceCase{"AtFar", 1000.0, false}, DistanceCase{"BeyondFar", 1500.0, false}),
    [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

TEST(TracePixel, OnEqualDistancesTheLowerIndexIsDrawn) {
    // The square's face and the sphere's front both lie at z = 0.
    const Row square = Box({0, 0, 0}, {1, 1, 0}, 2);
    const Row sphere = Ellipsoid({0, 0, -1}, {1, 1, 1}, 3);
    const std::initializer_list<std::pair<int, Surface>> surfaces = {{2, Surface{.ambient = 0.2}},
                                                                     {3, Surface{.ambient = 0.4}}};
    const ViewBasis view = LookingAlongMinusZ({0, 0, 5}, {0, 1, 0});
    EXPECT_EQ(CentrePixel(MakeScene({square, sphere}, surfaces), view), (Rgb{51, 51, 51}));
    EXPECT_EQ(CentrePixel(MakeScene({sphere, square}, surfaces), view), (Rgb{102, 102, 102}));
}

// Seen from straight above: a receiving slab whose top face is y = 0, lit
// along (1, 1, 0)/sqrt 2, and a blocker up that light's way from the point
// the centre ray hits.
struct ShadowCase {
    const char* name;
    bool blockerIsGround;  // blocker in row 0, receiver in row 1; else the other way round
    Row blocker;
    ObjectSwitches switches;
    bool shadowed;
    friend void PrintTo(const ShadowCase& c, std::ostream* out) { *out << c.name; }
};

class ShadowTest : public testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowTest, ShadowKeepsOnlyTheAmbientPart) {
    const ShadowCase& c = GetParam();
    const Row receiver = Box({0, -1, 0}, {10, 1, 10}, 2);
    const Scene scene = c.blockerIsGround ? MakeScene({c.blocker, receiver}, {{2, Surface{}}})
                                          : MakeScene({receiver, c.blocker}, {{2, Surface{}}});
    Scene lit = scene;
    lit.materialTable[2] = MaterialRow(Surface{.colour = {1, 0.4, 0}, .ambient = 0.2, .diffuse = 0.5});
    const ViewBasis view = LookingDown({0, 10, 0}, {Diagonal, Diagonal, 0});
    // Lit:      (0.5 * cos 45° + 0.2) * C = 0.553553 * (1, 0.4, 0) -> 141.2, 56.5, 0
    // Shadowed: 0.2 * C = (0.2, 0.08, 0)                           -> 51, 20.4, 0
    EXPECT_EQ(CentrePixel(lit, view, c.switches), c.shadowed ? (Rgb{51, 20, 0}) : (Rgb{141, 56, 0}));
}

const Row BlockingBox = Box({3, 3.2, 0}, {1, 1, 1}, 2);
const Row BlockingSphere = Ellipsoid({3, 3, 0}, {1, 1, 1}, 2);
const Row BlockingGround = Box({3, 3.2, 0}, {1, 1, 1}, 2);
const Row FarAwayBox = Box({-30, 3, 0}, {1, 1, 1}, 2);

INSTANTIATE_TEST_SUITE_P(
    Blockers, ShadowTest,
    testing::Values(ShadowCase{"NothingInTheWay", false, FarAwayBox, {}, false},
                    ShadowCase{"Box", false, BlockingBox, {}, true},
                    ShadowCase{"Ellipsoid", false, BlockingSphere, {}, true},
                    ShadowCase{"Ground", true, BlockingGround, {}, true},
                    ShadowCase{"BoxWithCubesOff", false, BlockingBox, {true, true, false}, false},
                    ShadowCase{"BoxWithSpheresOff", false, BlockingBox, {true, false, true}, true},
                    ShadowCase{"EllipsoidWithSpheresOff", false, BlockingSphere, {true, false, true}, false},
                    ShadowCase{"GroundWithGroundOff", true, BlockingGround, {false, true, true}, false}),
    [](const testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

// The slab of the shadow test alone, with the light from various sides.
Rgb SlabSeenFromAbove(const Surface& surface, Vec3 light) {
    const Scene scene = MakeScene({Box({0, -1, 0}, {10, 1, 10}, 2)}, {{2, surface}});
    return CentrePixel(scene, LookingDown({0, 10, 0}, light));
}

TEST(ShadeHit, SurfaceFacingAwayFromTheLightGetsNoDiffuse) {
    // cos = -0.8; nothing shadows the top face from below.
    const Surface surface{.colour = {1, 0.4, 0}, .ambient = 0.2, .diffuse = 0.5};
    EXPECT_EQ(SlabSeenFromAbove(surface, {0.6, -0.8, 0}), (Rgb{51, 20, 0}));
}

TEST(ShadeHit, RayRunningExactlyAlongTheLightHasNoHighlight) {
    // Light minus direction is the zero vector: no division fault, no highlight.
    const Surface surface{.colour = {1, 0.4, 0}, .ambient = 0.2, .highlight = 1};
    EXPECT_EQ(SlabSeenFromAbove(surface, {0, -1, 0}), (Rgb{51, 20, 0}));
}

struct SharpnessCase {
    double sharpness;
    int component;
    friend void PrintTo(const SharpnessCase& c, std::ostream* out) { *out << "sharpness " << c.sharpness; }
};

class SharpnessTest : public testing::TestWithParam<SharpnessCase> {};

// Light (0.6, 0.8, 0), ray straight down: the half-way vector is
// (0.6, 1.8, 0) and its cosine with the normal s = 1.8 / sqrt 3.6, s² = 0.9.
TEST_P(SharpnessTest, HighlightIsTheCosineToThePowerTwoToTheSharpness) {
    const Surface surface{.colour = {0, 0, 0}, .highlight = 1, .sharpness = GetParam().sharpness};
    const auto c = static_cast<std::int16_t>(GetParam().component);
    EXPECT_EQ(SlabSeenFromAbove(surface, {0.6, 0.8, 0}), (Rgb{c, c, c}));
}

INSTANTIATE_TEST_SUITE_P(Levels, SharpnessTest,
                         testing::Values(SharpnessCase{0, 242},    // s      = 0.94868 -> 241.9
                                         SharpnessCase{-1, 242},   // no squaring below zero either
                                         SharpnessCase{2, 207},    // s^4    = 0.81    -> 206.55
                                         SharpnessCase{3, 167}),   // s^8    = 0.6561  -> 167.3
                         [](const testing::TestParamInfo<SharpnessCase>& info) {
                             return "Sharpness" + std::string(info.param.sharpness < 0 ? "Minus1"
                                                                                       : std::to_string(static_cast<int>(info.param.sharpness)));
                         });

// The eye between a floor (top face y = -1) and a ceiling (bottom face
// y = 1), looking straight down: the ray bounces between them. Each hit adds
// ambient 0.2 times the weight, which a mirror value of 0.5 halves at every
// hit. With the light straight up, the ceiling shadows the floor and faces
// away from the light itself, so diffuse and highlight never add anything.
struct MirrorCase {
    const char* name;
    Surface surface;
    bool ceiling;
    int component;
    friend void PrintTo(const MirrorCase& c, std::ostream* out) { *out << c.name; }
};

class MirrorTest : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, ReflectsAtMostFourTimes) {
    const MirrorCase& c = GetParam();
    const Row floor = Box({0, -2, 0}, {5, 1, 5}, 2);
    const Row ceiling = Box({0, 2, 0}, {5, 1, 5}, 2);
    const std::initializer_list<std::pair<int, Surface>> surfaces = {{2, c.surface}};
    const Scene scene = c.ceiling ? MakeScene({floor, ceiling}, surfaces) : MakeScene({floor}, surfaces);
    const auto v = static_cast<std::int16_t>(c.component);
    EXPECT_EQ(CentrePixel(scene, LookingDown({0, 0, 0}, {0, 1, 0})), (Rgb{v, v, v}));
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, MirrorTest,
    testing::Values(MirrorCase{"MirrorZeroEndsAtTheFirstHit", Surface{.ambient = 0.2}, true, 51},
                    // 0.2 * (1 + 1/2 + 1/4 + 1/8 + 1/16) = 0.3875 -> 98.8; a sixth hit would give 100.
                    MirrorCase{"FifthHitIsTheLast", Surface{.ambient = 0.2, .mirror = 0.5}, true, 99},
                    // In shadow every hit keeps ambient * C * weight only.
                    MirrorCase{"ShadowedHitsAddAmbientTimesWeight",
                               Surface{.ambient = 0.2, .diffuse = 0.5, .mirror = 0.5, .highlight = 0.3}, true, 99},
                    MirrorCase{"ReflectionIntoNothingAddsNothing", Surface{.ambient = 0.2, .mirror = 0.5}, false, 51}),
    [](const testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

// The ground seen from straight above (x, 10, z), the slab centred below the
// eye so that the hit point is exactly (x, -1, z). Row 0 shows 51, row 1 102.
struct CheckerCase {
    const char* name;
    double x, z;
    int row;
    friend void PrintTo(const CheckerCase& c, std::ostream* out) { *out << c.name; }
};

class CheckerTest : public testing::TestWithParam<CheckerCase> {};

TEST_P(CheckerTest, AlternatesInCellsOfFourFromMinusHundred) {
    const CheckerCase& c = GetParam();
    const Scene scene = MakeScene({Box({c.x, -2, c.z}, {20, 1, 20}, CheckeredMaterial)},
                                  {{0, Surface{.ambient = 0.2}}, {1, Surface{.ambient = 0.4}}});
    const Rgb colour = CentrePixel(scene, LookingDown({c.x, 10, c.z}, {0, 1, 0}));
    EXPECT_EQ(colour, c.row == 0 ? (Rgb{51, 51, 51}) : (Rgb{102, 102, 102}));
}

// On y = -1 the y cell is always 24; the x and z cells are floor((v + 100) / 4),
// counted from the other side (plus 1) below -100.
INSTANTIATE_TEST_SUITE_P(
    Cells, CheckerTest,
    testing::Values(CheckerCase{"Cell25And25", 1, 1, 0}, CheckerCase{"NextCellAlongX", 5, 1, 1},
                    CheckerCase{"NextCellAlongZ", 1, 5, 1}, CheckerCase{"DiagonalNeighbour", 5, 5, 0},
                    CheckerCase{"LeftOfZero", -1, 1, 1}, CheckerCase{"BorderAtZeroGoesRight", 0, 1, 0},
                    CheckerCase{"BorderAtFourGoesRight", 4, 1, 1}, CheckerCase{"BorderAtMinusFourGoesRight", -4, 1, 1},
                    CheckerCase{"JustLeftOfMinusFour", -4.5, 1, 0}, CheckerCase{"JustRightOfMinusHundred", -99, 1, 1},
                    CheckerCase{"JustLeftOfMinusHundred", -101, 1, 0},
                    CheckerCase{"BorderAtMinusHundredFourGoesLeft", -104, 1, 1},
                    CheckerCase{"JustRightOfMinusHundredFour", -103.5, 1, 0}),
    [](const testing::TestParamInfo<CheckerCase>& info) { return std::string(info.param.name); });

struct ComponentCase {
    const char* name;
    double sum;
    int component;
    friend void PrintTo(const ComponentCase& c, std::ostream* out) { *out << c.name; }
};

class ComponentTest : public testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentTest, ClampsScalesAndRoundsHalfToEven) {
    EXPECT_EQ(ComponentOfSum(GetParam().sum), GetParam().component);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, ComponentTest,
    testing::Values(ComponentCase{"Saturated", 1.7, 252},      // 0.99 * 255 = 252.45
                    ComponentCase{"ExactlyOne", 1.0, 252},     //
                    ComponentCase{"JustBelowOne", 0.999, 255}, // 254.745
                    ComponentCase{"Half", 0.5, 128},           // 127.5 rounds to even
                    ComponentCase{"Zero", 0, 0}, ComponentCase{"Fifth", 0.2, 51}),
    [](const testing::TestParamInfo<ComponentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro
