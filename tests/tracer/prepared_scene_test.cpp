// The prepared scene against the plain tracer: every pixel must be the same,
// on every search path.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/random_source.h"
#include "tracer/prepared_fixtures.h"
#include "tracer/prepared_scene.h"
#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

using namespace test;

// The widest lanes at most as wide as `asked` that this machine has.
TraceMethod WidestUpTo(TraceMethod asked) {
    const TraceMethod widths[] = {TraceMethod::Avx512, TraceMethod::Avx2, TraceMethod::Portable};
    bool reached = false;
    for (TraceMethod method : widths) {
        reached = reached || method == asked;
        if (reached && MethodAvailable(method)) return method;
    }
    return TraceMethod::Portable;
}

TEST(PreparedScene, ChoosesTheLanesAsked) {
    const Picture p{MakeScene({Box({0, -2, 0}, {20, 1, 20}, -1)}, {}), LookingDown({0, 10, 0}, {0, 1, 0}), {}, 8, 8};
    auto methodOf = [&](TraceMethod method) { return PreparedScene(p.scene, p.view, p.switches, 8, 8, method).Method(); };
    EXPECT_FALSE(PreparedScene(p.scene, p.view, p.switches, 8, 8, TraceMethod::Plain).Culls());
    EXPECT_EQ(methodOf(TraceMethod::Plain), TraceMethod::Plain);
    EXPECT_TRUE(MethodAvailable(TraceMethod::Portable));
#if defined(__x86_64__)
    EXPECT_EQ(MethodAvailable(TraceMethod::Avx2), __builtin_cpu_supports("avx2") != 0);
#endif
    for (TraceMethod asked : {TraceMethod::Avx512, TraceMethod::Avx2, TraceMethod::Portable})
        EXPECT_EQ(methodOf(asked), WidestUpTo(asked)) << TraceMethodName(asked);

    // TESSARO_LANES narrows what Fastest takes; a value it does not know is
    // passed over.
    const char* before = std::getenv("TESSARO_LANES");
    const std::string kept = before != nullptr ? before : "";
    const std::pair<const char*, TraceMethod> cases[] = {{"avx512", TraceMethod::Avx512},
                                                         {"avx2", TraceMethod::Avx2},
                                                         {"portable", TraceMethod::Portable},
                                                         {"sse9", TraceMethod::Avx512}};
    for (const auto& [value, asked] : cases) {
        setenv("TESSARO_LANES", value, 1);
        EXPECT_EQ(LanesFromEnvironment(), std::string_view(value) == "sse9" ? std::nullopt : std::optional(asked))
            << "TESSARO_LANES=" << value;
        EXPECT_EQ(methodOf(TraceMethod::Fastest), WidestUpTo(asked)) << "TESSARO_LANES=" << value;
        EXPECT_TRUE(PreparedScene(p.scene, p.view, p.switches, 8, 8, TraceMethod::Fastest).Culls());
    }
    for (const char* nothing : {"", static_cast<const char*>(nullptr)}) {
        if (nothing != nullptr) setenv("TESSARO_LANES", nothing, 1);
        else unsetenv("TESSARO_LANES");
        EXPECT_EQ(LanesFromEnvironment(), TraceMethod::Fastest);
        EXPECT_EQ(methodOf(TraceMethod::Fastest), WidestUpTo(TraceMethod::Avx512));
    }
    if (before != nullptr) setenv("TESSARO_LANES", kept.c_str(), 1);
}

// The same rays are traced on every path; only the exact tests differ.
TEST(PreparedScene, CountsTheSameRaysWithFewerTests) {
    SceneParameters parameters;
    parameters.objectCount = 50;
    parameters.mirror = 9;
    RandomSource random;
    random.NextRandom(-4711.0f);
    const ViewBasis view = SetUpView(ViewParameters(), 160, RenderSettings{8, 95, 0});
    Scene scene;
    BuildScene(parameters, random, scene);
    TraceCounts plain, fastest, inRows;
    const PreparedScene plainScene(scene, view, {}, 160, 90, TraceMethod::Plain);
    const PreparedScene fastScene(scene, view, {}, 160, 90, TraceMethod::Fastest);
    for (int py = 0; py < 90; ++py)
        for (int px = 0; px < 160; ++px) {
            plainScene.TracePixel(px, py, plain);
            fastScene.TracePixel(px, py, fastest);
            Rgb row[PreparedScene::RowLanes];
            if (px % PreparedScene::RowLanes == 0) fastScene.TraceRow(px, py, 0xFF, 1, row, &inRows);
        }
    EXPECT_EQ(plain.primaryRays, 160 * 90);
    EXPECT_EQ(fastest.primaryRays, plain.primaryRays);
    EXPECT_EQ(fastest.reflectedRays, plain.reflectedRays);
    EXPECT_EQ(fastest.shadowRays, plain.shadowRays);
    EXPECT_EQ(plain.primaryTests, 50 * plain.primaryRays);
    EXPECT_LT(fastest.Tests() * 5, plain.Tests());
    // In rows: the same rays. A row shares its reflected rays'
    // culling, which lets through what any of them needs, so they may make
    // a few more exact tests, but never many.
    EXPECT_EQ(inRows.primaryRays, fastest.primaryRays);
    EXPECT_EQ(inRows.reflectedRays, fastest.reflectedRays);
    EXPECT_EQ(inRows.shadowRays, fastest.shadowRays);
    EXPECT_EQ(inRows.primaryTests, fastest.primaryTests);
    EXPECT_EQ(inRows.shadowTests, fastest.shadowTests);
    EXPECT_LT(inRows.reflectedTests, 2 * fastest.reflectedTests);
}

// Hand-made scenes at the edges of the culling: each is drawn whole, 31 x 21
// pixels unless the case says otherwise.
struct EdgeCase {
    const char* name;
    Picture picture;
    friend void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }
};

class PreparedEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(PreparedEdgeTest, EqualsThePlainTracer) { ExpectSamePicture(GetParam().picture, GetParam().name); }

TEST_P(PreparedEdgeTest, SampledEqualsThePlainTracerAveraged) {
    for (int n : {2, 3}) ExpectSameSampled(GetParam().picture, n, GetParam().name);
}

const Row Ground = Box({0, -2, 0}, {20, 1, 20}, -1);
const Vec3 Light = Normalize({-8, 9, -3});
const std::initializer_list<std::pair<int, Surface>> Surfaces = {
    {0, Surface{.colour = {0.9, 0.9, 0.9}, .ambient = 0.2, .diffuse = 0.6, .mirror = 0.3, .highlight = 0.5, .sharpness = 3}},
    {1, Surface{.colour = {0.2, 0.3, 0.1}, .ambient = 0.2, .diffuse = 0.6, .mirror = 0.3, .highlight = 0.5, .sharpness = 3}},
    {2, Surface{.colour = {1, 0.4, 0}, .ambient = 0.2, .diffuse = 0.5, .mirror = 0.5, .highlight = 0.7, .sharpness = 2}},
    {3, Surface{.colour = {0, 0.5, 1}, .ambient = 0.3, .diffuse = 0.4, .mirror = 0.8, .highlight = 0.3, .sharpness = 1}},
    {4, Surface{.colour = {0.5, 0.5, 0.5}, .ambient = 0.1, .diffuse = 0.9}},
    // Values whose rounding fails: the highlight's squarings, a colour sum.
    {5, Surface{.colour = {1, 1, 1}, .ambient = 0.2, .diffuse = 0.5, .highlight = 0.5, .sharpness = 40000}},
    {6, Surface{.colour = {-200, 0.5, 0.5}, .ambient = 1}},
};

Picture Make(std::initializer_list<Row> objects, ViewBasis view, ObjectSwitches switches = {}, int width = 31,
             int height = 21) {
    return {MakeScene(objects, Surfaces), view, switches, width, height};
}

// Looking along -z from z = 10; with an even size the centre row and column
// run with direction components exactly 0.
ViewBasis Front(Vec3 eye, double screenScale = 1) {
    ViewBasis view = LookingAlongMinusZ(eye, Light);
    view.screenScale = screenScale;
    return view;
}

Row WithKind(Row row, double kind) {
    row[Column::Kind] = kind;
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PreparedEdgeTest,
    testing::Values(
        // The centre row runs exactly along the box's top face and touches the
        // sphere's top; the centre column has dx = 0 as well.
        EdgeCase{"RaysGrazingABoxTopFace", Make({Ground, Box({0, 0, 0}, {1, 1, 1}, 2)}, Front({0, 1, 10}), {}, 32, 20)},
        EdgeCase{"RaysGrazingABoxEdge", Make({Ground, Box({1, 1, 0}, {1, 1, 1}, 2)}, Front({0, 2, 10}), {}, 32, 20)},
        EdgeCase{"RaysTangentToASphere", Make({Ground, Ellipsoid({0, 0, 0}, {1, 1, 1}, 2)}, Front({0, 1, 10}), {}, 32, 20)},
        EdgeCase{"RaysTangentToAnEllipsoidSide",
                 Make({Ground, Ellipsoid({0, 0, 0}, {0.25, 1, 1}, 3)}, Front({2, 0, 10}), {}, 32, 20)},
        // Reflected rays in the centre row run at y = 1 exactly (dy = 0),
        // along the top face of the box they pass.
        EdgeCase{"ReflectionsGrazingABoxTopFace",
                 Make({Ground, Box({0, 0, -5}, {50, 50, 0.5}, 3), Box({3, 0, 5}, {1, 1, 1}, 2)},
                      Front({0, 1, 10}), {}, 32, 20)},
        // Rays along the axes: direction components of 0 in two axes.
        EdgeCase{"EyeOnTheYAxisLookingDown",
                 Make({Ground, Box({0, 2, 0}, {1, 1, 1}, 2), Ellipsoid({3, 2, 0}, {1, 1, 1}, 3)},
                      LookingDown({0, 30, 0}, Light), {}, 32, 20)},
        EdgeCase{"EyeOnTheXAxis",
                 Make({Ground, Box({0, 0, 0}, {1, 1, 1}, 2)},
                      MakeView({20, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, Light), {}, 32, 20)},
        // Objects reaching the eye's plane, and the eye inside objects.
        EdgeCase{"BoxReachingTheEyePlane",
                 Make({Ground, Box({3, 0, 10}, {1, 1, 4}, 2), Ellipsoid({-3, 0, 10}, {0.2, 0.2, 0.05}, 3)},
                      Front({0, 0, 10}))},
        EdgeCase{"EyeInsideABox", Make({Ground, Box({0, 0, 8}, {3, 3, 3}, 2), Box({0, 0, 0}, {1, 1, 1}, 3)}, Front({0, 0, 10}))},
        EdgeCase{"EyeInsideASphere",
                 Make({Ground, Ellipsoid({0, 0, 9}, {0.1, 0.1, 0.1}, 2), Box({0, 0, 0}, {1, 1, 1}, 3)}, Front({0, 0, 10}))},
        EdgeCase{"EyeInsideTheGround", Make({Ground, Box({0, 0, 0}, {1, 1, 1}, 3)}, Front({0, -2, 10}))},
        EdgeCase{"BehindTheEyeOnly", Make({Ground, Box({0, 0, 20}, {1, 1, 1}, 2)}, Front({0, 0, 10}))},
        // Equal distances: the same box twice, a face and a sphere touching
        // it, in both index orders; reflections meet them too.
        EdgeCase{"TheSameBoxTwice",
                 Make({Ground, Box({0, 0, 0}, {1, 1, 1}, 2), Box({0, 0, 0}, {1, 1, 1}, 3)}, Front({0.5, 3, 10}))},
        EdgeCase{"TheSameSphereTwice",
                 Make({Ground, Ellipsoid({0, 0, 0}, {1, 1, 1}, 3), Ellipsoid({0, 0, 0}, {1, 1, 1}, 2)}, Front({0.5, 3, 10}))},
        EdgeCase{"FaceTouchingASphere",
                 Make({Ground, Box({0, 0, 0}, {1, 1, 0}, 2), Ellipsoid({0, 0, -1}, {1, 1, 1}, 3)}, Front({0, 0, 5}), {}, 32, 20)},
        EdgeCase{"SphereTouchingAFace",
                 Make({Ground, Ellipsoid({0, 0, -1}, {1, 1, 1}, 3), Box({0, 0, 0}, {1, 1, 0}, 2)}, Front({0, 0, 5}), {}, 32, 20)},
        EdgeCase{"BoxesTouchingFaceToFace",
                 Make({Ground, Box({-1, 0, 0}, {1, 1, 1}, 2), Box({1, 0, 0}, {1, 1, 1}, 3), Box({0, 2, 0}, {2, 1, 1}, 4)},
                      Front({0.25, 1, 10}), {}, 32, 20)},
        // Near the far distance: a wall at 999.5 to 1000.5 from the eye.
        EdgeCase{"WallAcrossTheFarDistance",
                 Make({Ground, Box({0, 0, -990}, {50, 50, 0.5}, 2), Box({0, 0, -989}, {1, 1, 1}, 3)}, Front({0, 0, 10}, 0.05))},
        // Kinds other than 0 and 1 take the test TestObject gives them; the
        // switches compare Kind exactly, and the ground switch does not act
        // on an object 0 that is an ellipsoid.
        EdgeCase{"KindsBetweenAndBeyond",
                 Make({Ground, WithKind(Ellipsoid({-3, 0, 0}, {1, 1, 1}, 2), 0.6),
                       WithKind(Box({3, 0, 0}, {1, 1, 1}, 3), 2), WithKind(Box({0, 3, 0}, {1, 1, 1}, 2), -0.4)},
                      Front({0, 0, 10}), {true, false, false})},
        EdgeCase{"GroundAsEllipsoidWithGroundOff",
                 Make({WithKind(Ellipsoid({0, 0, 0}, {1, 1, 1}, 2), 1), Box({3, 0, 0}, {1, 1, 1}, 3)}, Front({0, 0, 10}),
                      {false, true, true})},
        // Values outside what the margins cover fall back to the plain loops.
        EdgeCase{"NotANumberKind",
                 Make({Ground, WithKind(Box({0, 0, 0}, {1, 1, 1}, 2), std::numeric_limits<double>::quiet_NaN())},
                      Front({0, 0, 10}))},
        EdgeCase{"NotANumberCentre",
                 Make({Ground, Box({std::numeric_limits<double>::quiet_NaN(), 0, 0}, {1, 1, 1}, 2), Box({2, 0, 0}, {1, 1, 1}, 3)},
                      Front({0, 0, 10}))},
        EdgeCase{"HyperboloidCoefficient",
                 Make({Ground, Ellipsoid({0, 0, 0}, {1, -0.5, 1}, 2)}, Front({0, 0, 10}))},
        EdgeCase{"FlatBoxes",
                 Make({Ground, Box({0, 0, 0}, {2, 0, 2}, 2), Box({0, 0, 0}, {0, 2, 0}, 3), Box({2, 0, 0}, {-1, 1, 1}, 4)},
                      Front({0.5, 2, 10}))},
        // Materials outside the table fail only where such an object is shaded.
        EdgeCase{"MaterialRowOutOfRange",
                 Make({Ground, Box({0, 0, 0}, {1, 1, 1}, 150), Box({3, 0, 0}, {1, 1, 1}, -2),
                       Ellipsoid({-3, 0, 0}, {1, 1, 1}, std::numeric_limits<double>::quiet_NaN())},
                      Front({0, 0, 10}))},
        EdgeCase{"RoundingsOutOfRange",
                 Make({Ground, Box({-0.8, 0, 0}, {0.5, 0.5, 0.5}, 5), Ellipsoid({0.8, 0, 0}, {4, 4, 4}, 6),
                       Box({0, 0, -3}, {3, 3, 0.5}, 3)},
                      Front({0, 1, 10}))},
        // Checker cells of coordinates below -100 count one more.
        EdgeCase{"CheckersAcrossMinusHundred",
                 Make({Box({-100, -2, -100}, {30, 1, 30}, -1), Box({-100, 0, -104}, {1, 1, 1}, 3)}, Front({-97, 3, -90}, 0.25))}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// A pixel outside the picture traces the same ray as the plain tracer.
TEST(PreparedScene, PixelsOutsideThePicture) {
    const Picture p = Make({Ground, Box({0, 0, 0}, {1, 1, 1}, 2)}, Front({0, 0, 10}), {}, 16, 8);
    ExpectSameAsPlain(p, [](auto&& check) {
        for (int px : {-40, -1, 16, 17, 60}) check(px, 3);
        for (int py : {-20, -1, 8, 30}) check(5, py);
    }, "outside");
    // Points beyond any picture, and not numbers at all, take the plain search.
    const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height);
    for (double x : {-0.5, 15.5, 1e10, -1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(OutcomeOf([&] { return prepared.TraceAt(x, 3.25); }),
                  OutcomeOf([&] { return TraceAt(p.scene, p.view, p.switches, x, 3.25, p.width, p.height); }))
            << x;
}

}  // namespace
}  // namespace tessaro
