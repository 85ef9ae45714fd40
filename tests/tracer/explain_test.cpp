#include <cmath>

#include <gtest/gtest.h>

#include "tracer/explain.h"
#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

using namespace test;

const double Diagonal = std::sqrt(0.5);

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << actual;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << actual;
}

// Seen from straight above: the checkered ground (row 0, top face y = 0)
// and a small box up the light's way from the point the centre ray hits.
TEST(ExplainPixel, GroundPointInShadowKeepsTheAmbientPartOfItsCheckerRow) {
    const Scene scene = MakeScene(
        {Box({0, -1, 0}, {10, 1, 10}, CheckeredMaterial), Box({3, 3, 0}, {0.5, 0.5, 0.5}, 2)},
        {{0, Surface{.colour = {0, 1, 0}, .ambient = 0.5}},
         {1, Surface{.colour = {1, 0.4, 0}, .ambient = 0.2, .diffuse = 0.5, .highlight = 0.3, .sharpness = 2}}});
    const ViewBasis view = LookingDown({0, 10, 0}, {Diagonal, Diagonal, 0});
    const PixelStory story = ExplainPixel(scene, view, {}, 1, 1, 2, 2, 1, 1);

    ASSERT_EQ(story.traces.size(), 1u);
    const TraceStory& trace = story.traces[0];
    ASSERT_EQ(trace.passes.size(), 1u);
    const PassStory& pass = trace.passes[0];
    EXPECT_EQ(pass.origin, (Vec3{0, 10, 0}));
    EXPECT_EQ(pass.direction, (Vec3{0, -1, 0}));
    ASSERT_EQ(pass.candidates.size(), 2u);
    EXPECT_EQ(pass.candidates[0].t, 10);
    EXPECT_TRUE(pass.candidates[0].hits && pass.candidates[0].nearest);
    EXPECT_EQ(pass.candidates[1].t, 1000);
    EXPECT_FALSE(pass.candidates[1].hits || pass.candidates[1].nearest);

    ASSERT_TRUE(pass.hit);
    EXPECT_EQ(pass.object, 0);
    EXPECT_FALSE(pass.ellipsoid);
    EXPECT_EQ(pass.distance, 10);
    EXPECT_EQ(pass.hitPoint, (Vec3{0, 0, 0}));
    EXPECT_EQ(pass.normal, (Vec3{0, 1, 0}));
    // v = 100 on every axis: cell 25 each, 75 in all, odd: row 1.
    EXPECT_TRUE(pass.checkered);
    EXPECT_EQ(pass.cells, (std::array<float, 3>{25, 25, 25}));
    EXPECT_EQ(pass.cellSum, 75);
    EXPECT_EQ(pass.materialRow, 1);
    // cos 22.5° = 0.92388, squared 0.85355, squared again 0.72855; the
    // guard of 1e-8 added to |H| = 1.84776 shows from the ninth digit.
    EXPECT_NEAR(pass.highlightCosine, 0.9238795275112868, 1e-15);
    ASSERT_EQ(pass.squarings.size(), 2u);
    EXPECT_NEAR(pass.squarings[0], 0.8535533813544785, 1e-15);
    EXPECT_NEAR(pass.squarings[1], 0.7285533748216637, 1e-15);
    EXPECT_NEAR(pass.diffuseCosine, Diagonal, 1e-15);
    // The shadow ray leaves the ground at t = 0 and meets the box's lower
    // faces 2.5 √2 away.
    EXPECT_TRUE(pass.shadowSearched);
    ASSERT_TRUE(pass.blocker.has_value());
    EXPECT_EQ(pass.blocker->object, 1);
    EXPECT_NEAR(pass.blocker->t, 2.5 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(pass.diffuse, 0);
    EXPECT_EQ(pass.highlight, 0);
    EXPECT_EQ(pass.adds, (std::array<double, 3>{0.2, 0.2 * 0.4, 0}));
    EXPECT_FALSE(pass.reflects);
    // 0.2 · 255 = 51, 0.08 · 255 = 20.4.
    EXPECT_EQ(trace.colour, (Rgb{51, 20, 0}));
    EXPECT_EQ(story.colour, (Rgb{51, 20, 0}));
}

// Seen from straight above, the centre ray meets ellipsoid A where its
// normal is (1, 1, 0)/√2 and turns along +x; it meets ellipsoid B where the
// normal is (-1, 1, 0)/√2 and turns up, into nothing.
TEST(ExplainPixel, EllipsoidWithTwoReflectedRaysTheSecondMeetingNothing) {
    const Scene scene = MakeScene({Ellipsoid({-1, -1, 0}, {0.5, 0.5, 0.5}, 2), Ellipsoid({6, -1, 0}, {0.5, 0.5, 0.5}, 3)},
                                  {{2, Surface{.colour = {1, 0, 0}, .ambient = 0.1, .diffuse = 0.2, .mirror = 0.5}},
                                   {3, Surface{.colour = {0, 0, 1}, .ambient = 0.1, .diffuse = 0.2, .mirror = 0.5}}});
    const ViewBasis view = LookingDown({0, 10, 0}, {0, 1, 0});
    const TraceStory trace = ExplainPixel(scene, view, {}, 1, 1, 2, 2, 1, 1).traces.at(0);

    ASSERT_EQ(trace.passes.size(), 3u);
    const PassStory& a = trace.passes[0];
    ASSERT_TRUE(a.hit);
    EXPECT_EQ(a.object, 0);
    EXPECT_TRUE(a.ellipsoid);
    EXPECT_EQ(a.centre, (Vec3{-1, -1, 0}));
    EXPECT_NEAR(a.distance, 10, 1e-12);
    ExpectNear(a.hitPoint, {0, 0, 0});
    ExpectNear(a.normal, {Diagonal, Diagonal, 0});
    EXPECT_NEAR(a.diffuseCosine, Diagonal, 1e-15);
    EXPECT_TRUE(a.shadowSearched);
    EXPECT_FALSE(a.blocker.has_value());
    EXPECT_NEAR(a.adds[0], 0.2 * Diagonal + 0.1, 1e-15);  // 0.241421
    EXPECT_TRUE(a.reflects);
    ExpectNear(a.reflected, {1, 0, 0});
    EXPECT_EQ(a.nextWeight, 0.5f);

    const PassStory& b = trace.passes[1];
    EXPECT_EQ(b.reflection, 1);
    EXPECT_EQ(b.weight, 0.5f);
    ASSERT_TRUE(b.hit);
    EXPECT_EQ(b.object, 1);
    EXPECT_NEAR(b.distance, 5, 1e-12);
    ExpectNear(b.hitPoint, {5, 0, 0});
    ExpectNear(b.normal, {-Diagonal, Diagonal, 0});
    EXPECT_NEAR(b.adds[2], (0.2 * Diagonal + 0.1) * 0.5, 1e-15);  // 0.120711
    EXPECT_TRUE(b.reflects);
    ExpectNear(b.reflected, {0, 1, 0});
    EXPECT_EQ(b.nextWeight, 0.25f);

    const PassStory& up = trace.passes[2];
    EXPECT_EQ(up.reflection, 2);
    EXPECT_FALSE(up.hit);
    for (const CandidateTest& c : up.candidates) EXPECT_FALSE(c.hits) << c.object;

    // 0.241421 · 255 = 61.56 and 0.120711 · 255 = 30.78.
    EXPECT_EQ(trace.colour, (Rgb{62, 0, 31}));
    EXPECT_EQ(trace.colour, CentrePixel(scene, view));
}

TEST(ExplainPixel, RayThatMeetsNothingHasOnePassAndIsBlack) {
    const Scene scene = MakeScene({Box({0, 0, 10}, {1, 1, 1}, 2)}, {{2, Surface{.ambient = 0.5}}});
    const TraceStory trace =
        ExplainPixel(scene, LookingAlongMinusZ({0, 0, 0}, {0, 1, 0}), {}, 1, 1, 2, 2, 1, 1).traces.at(0);
    ASSERT_EQ(trace.passes.size(), 1u);
    EXPECT_FALSE(trace.passes[0].hit);
    ASSERT_EQ(trace.passes[0].candidates.size(), 1u);
    // The box lies behind the eye: its near face is 9 units back.
    EXPECT_EQ(trace.passes[0].candidates[0].t, -9);
    EXPECT_FALSE(trace.passes[0].candidates[0].hits);
    EXPECT_EQ(trace.sums, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(trace.colour, (Rgb{0, 0, 0}));
}

// A 16 x 16 picture along -z of a wall whose left half (x < 0) is dark and
// right half bright.
Scene HalvedWall() {
    return MakeScene({Box({-50, 0, -5}, {50, 50, 1}, 2), Box({50, 0, -5}, {50, 50, 1}, 3)},
                     {{2, Surface{.ambient = 0.2}}, {3, Surface{.ambient = 0.6}}});
}

TEST(ExplainPixel, AtQuality8APixelShowsTheTopLeftPixelOfItsBlock) {
    const Scene scene = HalvedWall();
    const ViewBasis view = LookingAlongMinusZ({0, 0, 10}, {0, 1, 0});
    // Pixel 13 lies right of the centre (8), pixel 7 left of it; at quality
    // 8 the block from 8 to 15 shows pixel 8, the centre itself: a = 0 lies
    // on both boxes' shared face, and the lower index draws it.
    const PixelStory story = ExplainPixel(scene, view, {}, 13, 10, 16, 16, 8, 1);
    EXPECT_EQ(story.tracedX, 8);
    EXPECT_EQ(story.tracedY, 8);
    EXPECT_EQ(story.traces.at(0).x, 8);
    EXPECT_EQ(story.traces.at(0).passes.at(0).object, 0);
    EXPECT_EQ(story.colour, (Rgb{51, 51, 51}));
    EXPECT_EQ(TracePixel(scene, view, {}, 13, 10, 16, 16), (Rgb{153, 153, 153}));
    EXPECT_EQ(ExplainPixel(scene, view, {}, 13, 10, 16, 16, 1, 1).colour, (Rgb{153, 153, 153}));
}

TEST(ExplainPixel, SamplesAreTracedInSamplingOrderAndAveraged) {
    const Scene scene = HalvedWall();
    const ViewBasis view = LookingAlongMinusZ({0, 0, 10}, {0, 1, 0});
    // Pixel 8 of 16 straddles the shared face: two samples left of it, two right.
    const PixelStory story = ExplainPixel(scene, view, {}, 8, 8, 16, 16, 1, 2);
    ASSERT_EQ(story.traces.size(), 4u);
    const double positions[4][2] = {{7.75, 7.75}, {8.25, 7.75}, {7.75, 8.25}, {8.25, 8.25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(story.traces[static_cast<std::size_t>(i)].x, positions[i][0]) << i;
        EXPECT_EQ(story.traces[static_cast<std::size_t>(i)].y, positions[i][1]) << i;
    }
    EXPECT_EQ(story.traces[0].colour, (Rgb{51, 51, 51}));
    EXPECT_EQ(story.traces[1].colour, (Rgb{153, 153, 153}));
    // (51 + 153 + 51 + 153) / 4 = 102.
    EXPECT_EQ(story.sampleTotals[0], 408);
    EXPECT_EQ(story.colour, (Rgb{102, 102, 102}));
}

// A hit point goes back to the pixel whose ray met it; a point behind the
// eye lies in no picture.
TEST(PointInPicture, TheHitOfAPixelsRayLiesAtThatPixel) {
    const ViewBasis view = MakeView({1, 2, 3}, {0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}, {0, 1, 0});
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{17.0, 4.0}, std::pair{31.5, 23.25}}) {
        const Vec3 hit = view.eye + 7.5 * PrimaryRay(view, x, y, 32, 24);
        const auto point = PointInPicture(view, hit, 32, 24);
        ASSERT_TRUE(point.has_value());
        EXPECT_NEAR((*point)[0], x, 1e-9);
        EXPECT_NEAR((*point)[1], y, 1e-9);
    }
    EXPECT_FALSE(PointInPicture(view, view.eye + 2.0 * view.back, 32, 24));
    EXPECT_FALSE(PointInPicture(view, view.eye, 32, 24));
}

}  // namespace
}  // namespace tessaro
