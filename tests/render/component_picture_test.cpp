#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "render/colour.h"
#include "render/component_picture.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

using namespace test;

// Seen from straight above, the centre ray of a 2 x 2 picture meets
// ellipsoid A (red) where its normal is (1, 1, 0)/√2, turns along +x and
// meets ellipsoid B (blue) where its normal is (-1, 1, 0)/√2, and turns up
// into nothing. The light comes from straight above.
//   A, weight 1:    ambient 0.2 (1, 0, 0); diffuse 0.2 · cos 45° = 0.141421;
//                   highlight 0.4 · 0.707107 = 0.282843 on every channel.
//   B, weight 0.25: ambient 0.05 blue; diffuse 0.035355 blue; no highlight.
Scene TwoEllipsoids() {
    return MakeScene({Ellipsoid({-1, -1, 0}, {0.5, 0.5, 0.5}, 2), Ellipsoid({6, -1, 0}, {0.5, 0.5, 0.5}, 3)},
                     {{2, Surface{.colour = {1, 0, 0}, .ambient = 0.2, .diffuse = 0.2, .mirror = 0.25,
                                  .highlight = 0.4}},
                      {3, Surface{.colour = {0, 0, 1}, .ambient = 0.2, .diffuse = 0.2, .mirror = 0.25}}});
}

struct ComponentCase {
    Component component;
    std::uint32_t centre;  // pixel (1, 1)
    friend void PrintTo(const ComponentCase& c, std::ostream* out) { *out << ComponentName(c.component); }
};

class CentrePixelOf : public testing::TestWithParam<ComponentCase> {};

TEST_P(CentrePixelOf, TheHandWorkedTerm) {
    const Scene scene = TwoEllipsoids();
    const ViewBasis view = LookingDown({0, 10, 0}, {0, 1, 0});
    const std::optional<ComponentPicture> picture = DrawComponent({scene, view, {}, 2, 2}, GetParam().component, 2);
    ASSERT_TRUE(picture.has_value());
    const std::uint32_t c = picture->image.At(1, 1);
    EXPECT_EQ(c, GetParam().centre) << RedOf(c) << ", " << GreenOf(c) << ", " << BlueOf(c);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, CentrePixelOf,
    testing::Values(
        // 0.2 · 255 = 51; 0.05 · 255 = 12.75.
        ComponentCase{Component::Ambient, PackColour(51, 0, 13)},
        // 0.141421 · 255 = 36.06; 0.035355 · 255 = 9.02.
        ComponentCase{Component::Diffuse, PackColour(36, 0, 9)},
        // 0.282843 · 255 = 72.12, white.
        ComponentCase{Component::Highlight, PackColour(72, 72, 72)},
        // B's whole light: (0.141421 + 0.2) · 0.25 = 0.085355 -> 21.77.
        ComponentCase{Component::Reflection, PackColour(0, 0, 22)},
        ComponentCase{Component::Shadow, PackColour(255, 255, 255)},
        // (0.707107 + 1)/2 · 255 = 217.66; (0 + 1)/2 · 255 = 127.5, to even 128.
        ComponentCase{Component::Normal, PackColour(218, 218, 128)},
        ComponentCase{Component::Object, ObjectColour(0)}),
    [](const testing::TestParamInfo<ComponentCase>& info) { return std::string(ComponentName(info.param.component)); });

// A thin box up the light's way shadows the ground under the centre ray
// (z = 0); the top row's rays meet the ground at z = -0.101, whose shadow
// rays pass beside the box.
TEST(ComponentPicture, ShadowMaskAndDepthOfTheGround) {
    const double diagonal = std::sqrt(0.5);
    const Scene scene = MakeScene({Box({0, -1, 0}, {10, 1, 10}, 2), Box({3, 3, 0}, {0.5, 0.5, 0.05}, 2)},
                                  {{2, Surface{.ambient = 0.2, .diffuse = 0.5}}});
    const ViewBasis view = LookingDown({0, 10, 0}, {diagonal, diagonal, 0});
    const ComponentSource source{scene, view, {}, 2, 2};
    const Image shadow = DrawComponent(source, Component::Shadow, 1)->image;
    EXPECT_EQ(shadow.At(1, 1), PackColour(64, 64, 64));
    EXPECT_EQ(shadow.At(0, 0), PackColour(255, 255, 255));
    // The centre ray is the shortest, 10; the corner rays (0, 0) the longest.
    const ComponentPicture depth = *DrawComponent(source, Component::Depth, 1);
    EXPECT_EQ(depth.image.At(1, 1), PackColour(255, 255, 255));
    EXPECT_EQ(depth.image.At(0, 0), PackColour(1, 1, 1));
    EXPECT_EQ(depth.texts.at(0).keyword, "Mapping");
    EXPECT_EQ(depth.texts.at(1).keyword, "Nearest");
    EXPECT_EQ(depth.texts.at(1).text, "10");
}

TEST(ComponentPicture, DepthGreysRunFrom255AtTheNearestTo1AtTheFarthest) {
    EXPECT_EQ(DepthColour(10, 10, 20), PackColour(255, 255, 255));
    EXPECT_EQ(DepthColour(20, 10, 20), PackColour(1, 1, 1));
    EXPECT_EQ(DepthColour(15, 10, 20), PackColour(128, 128, 128));
    EXPECT_EQ(DepthColour(7, 7, 7), PackColour(255, 255, 255));
}

TEST(ComponentPicture, NothingHitIsBlackInEveryTerm) {
    const Scene scene = MakeScene({Box({0, 0, 10}, {1, 1, 1}, 2)}, {{2, Surface{.ambient = 0.5}}});
    const ViewBasis view = LookingAlongMinusZ({0, 0, 0}, {0, 1, 0});
    for (Component component : Components) {
        const ComponentPicture picture = *DrawComponent({scene, view, {}, 3, 2}, component, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(picture.image.At(x, y), 0u) << ComponentName(component);
    }
}

TEST(ComponentPicture, ACoarseStepFillsEachBlockWithItsTopLeftPixel) {
    // A wall whose left half (x < 0) is object 0 and right half object 1,
    // 16 pixels wide: at quality 8 the block of pixels 8-15 shows pixel 8,
    // on the shared face, where the lower index is drawn.
    const Scene scene = MakeScene({Box({-50, 0, -5}, {50, 50, 1}, 2), Box({50, 0, -5}, {50, 50, 1}, 2)},
                                  {{2, Surface{.ambient = 0.2}}});
    const ViewBasis view = LookingAlongMinusZ({0, 0, 10}, {0, 1, 0});
    const Image fine = DrawComponent({scene, view, {}, 16, 16, 1}, Component::Object, 2)->image;
    const Image coarse = DrawComponent({scene, view, {}, 16, 16, 8}, Component::Object, 2)->image;
    EXPECT_EQ(fine.At(13, 10), ObjectColour(1));
    EXPECT_EQ(coarse.At(13, 10), ObjectColour(0));
    EXPECT_EQ(coarse.At(15, 15), ObjectColour(0));
    EXPECT_EQ(coarse.At(7, 7), ObjectColour(0));
}

TEST(ComponentPicture, ObjectColoursDifferAndAreNeverBlack) {
    for (int a = 0; a < 100; ++a) {
        EXPECT_NE(ObjectColour(a), 0u) << a;
        for (int b = 0; b < a; ++b) EXPECT_NE(ObjectColour(a), ObjectColour(b)) << a << ' ' << b;
    }
}

TEST(ComponentPicture, StopsWhenAsked) {
    const Scene scene = TwoEllipsoids();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(DrawComponent({scene, LookingDown({0, 10, 0}, {0, 1, 0}), {}, 64, 64}, Component::Normal, 2, {},
                               stop.get_token()));
}

TEST(ComponentPicture, NamesReadBack) {
    for (Component component : Components) EXPECT_EQ(ComponentOfName(ComponentName(component)), component);
    EXPECT_FALSE(ComponentOfName("light"));
}

}  // namespace
}  // namespace tessaro
