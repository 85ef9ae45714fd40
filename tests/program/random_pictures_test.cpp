// The prepared scene against the plain tracer on pictures built from random
// list settings, the way the start command builds them.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "program/picture_setup.h"
#include "program/settings.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "scene/random_source.h"
#include "support/test_random.h"
#include "tracer/explain.h"
#include "tracer/light_terms.h"
#include "tracer/prepared_fixtures.h"
#include "tracer/tracer.h"

namespace tessaro::test {
namespace {

// Random settings from the lists and a sample of their picture's pixels.
struct RandomPicture {
    Picture picture;
    std::string description;
};

RandomPicture MakeRandomPicture(TestRandom& draw) {
    auto below = [&draw](int n) { return draw.Below(n); };
    Settings settings;
    for (auto& list : settings.lists) list.Select(below(static_cast<int>(list.Items().size())));
    // More of the cases where objects crowd: many objects, spread 0.
    if (below(2) == 0) settings.lists[List::ObjectCount].Select(static_cast<int>(settings.lists[List::ObjectCount].Items().size()) - 1 - below(5));
    for (int list : {List::SpreadX, List::SpreadY, List::SpreadZ})
        if (below(4) == 0) settings.lists[list].Select(below(3));
    // Eyes on the axes: X or Y of 0 (Z offers 1 instead).
    for (int list : {List::EyeX, List::EyeY})
        if (below(3) == 0) settings.Choose(list, "0");
    settings.switches = {below(4) != 0, below(4) != 0, below(4) != 0};

    RandomPicture r;
    Picture& p = r.picture;
    p.width = 8 + below(150);
    p.height = 6 + below(110);
    p.switches = settings.switches;
    const float dataNumber = static_cast<float>(1 + below(30000));
    RandomSource random;
    random.NextRandom(-dataNumber);
    const Recipe recipe = RecipeOf(settings);
    p.view = ViewOf(recipe, p.width, RenderSettingsOf(recipe));
    BuildScene(SceneParametersOf(recipe), random, p.scene);

    std::ostringstream text;
    text << "data " << dataNumber << ", " << p.width << 'x' << p.height << ", switches " << p.switches.ground
         << p.switches.spheres << p.switches.cubes << ", lists";
    for (const auto& list : settings.lists) text << ' ' << list.Index();
    r.description = text.str();
    return r;
}

// The first seed of the loops: 1, or TESSARO_FIRST_SEED to try fresh ones
// (a failure prints its seed, which then repeats it).
unsigned FirstSeed() {
    const char* text = std::getenv("TESSARO_FIRST_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 1u;
}

// A picture whose pixel (42, 90) reflects off a sphere and meets the
// ground's underside at z = -4, right on a checker border: the ellipsoid
// test takes each square before its coefficient, s·(d·d). With (s·d)·d the
// last bit moves the hit to z = -4.000000000000008, across the border, and
// the pixel shows (121, 76, 210).
TEST(PinnedPicture, ReflectionMeetsTheGroundOnTheCheckerBorderWhereTheSquaresComeFirst) {
    Recipe recipe;
    const std::pair<int, const char*> choices[] = {
        {List::Quality, "1"}, {List::ObjectCount, "50"}, {List::SpreadX, "10"}, {List::SpreadY, "0"},
        {List::SpreadZ, "0"}, {List::EyeX, "0"}, {List::EyeY, "-30"}, {List::EyeZ, "-40"},
        {List::Zoom, "-2"}, {List::Red, "5"}, {List::Green, "5"}, {List::Blue, "7"},
        {List::Ambient, "6"}, {List::Diffuse, "9"}, {List::Mirror, "3"}, {List::Highlight, "6"},
        {List::Sharpness, "4"}};
    for (const auto& [list, code] : choices) ASSERT_TRUE(recipe.SelectCode(list, code)) << code;
    recipe.dataNumber = "-28414";
    recipe.window = {201, 180};
    const PictureSetup setup = SetUpPicture(recipe);
    Picture p;
    p.width = recipe.window.width;
    p.height = recipe.window.height;
    p.switches = recipe.switches;
    p.view = setup.view;
    p.scene = setup.scene;

    const Rgb expected{139, 114, 235};
    EXPECT_EQ(TracePixel(p.scene, p.view, p.switches, 42, 90, p.width, p.height), expected);
    for (TraceMethod method : Methods())
        EXPECT_EQ(PreparedScene(p.scene, p.view, p.switches, p.width, p.height, method).TracePixel(42, 90), expected)
            << NameOf(method);
}

TEST(PreparedScene, EqualsThePlainTracerOnRandomPictures) {
    for (unsigned seed = FirstSeed(); seed < FirstSeed() + 120; ++seed) {
        TestRandom draw(seed);
        const RandomPicture r = MakeRandomPicture(draw);
        const Picture& p = r.picture;
        // The picture's edges, its centre row and column, and random pixels.
        ExpectSameAsPlain(p, [&](auto&& check) {
            for (int px = 0; px < p.width; ++px) {
                check(px, 0);
                check(px, p.height / 2);
                check(px, p.height - 1);
            }
            for (int py = 0; py < p.height; ++py) {
                check(0, py);
                check(p.width / 2, py);
                check(p.width - 1, py);
            }
            std::mt19937_64 pixels(seed);
            for (int i = 0; i < 600; ++i)
                check(static_cast<int>(pixels() % static_cast<unsigned>(p.width)),
                      static_cast<int>(pixels() % static_cast<unsigned>(p.height)));
        }, "seed " + std::to_string(seed) + " (" + r.description + ")");
        if (HasFailure()) return;
    }
}

// Points anywhere within a pixel, its edges and corners included, take the
// pixel's screen tile: the culling must hold for them as for the pixel.
TEST(PreparedScene, PointsWithinPixelsEqualThePlainTracerOnRandomPictures) {
    const double offsets[] = {-0.5, -0.4999999999, -0.375, -0.1, 0.0625, 0.3, 0.4999999999, 0.5};
    for (unsigned seed = FirstSeed(); seed < FirstSeed() + 60; ++seed) {
        TestRandom draw(seed);
        const RandomPicture r = MakeRandomPicture(draw);
        const Picture& p = r.picture;
        for (TraceMethod method : Methods()) {
            const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height, method);
            std::mt19937_64 pixels(seed);
            for (int i = 0; i < 400 && !HasFailure(); ++i) {
                const double x = static_cast<double>(pixels() % static_cast<unsigned>(p.width)) + offsets[i % 8];
                const double y = static_cast<double>(pixels() % static_cast<unsigned>(p.height)) + offsets[i / 8 % 8];
                const Outcome expected =
                    OutcomeOf([&] { return TraceAt(p.scene, p.view, p.switches, x, y, p.width, p.height); });
                const Outcome actual = OutcomeOf([&] { return prepared.TraceAt(x, y); });
                EXPECT_EQ(actual, expected) << "seed " << seed << " (" << r.description << "), " << NameOf(method)
                                            << " method, point (" << x << ", " << y << ')';
            }
        }
        if (HasFailure()) return;
    }
}

TEST(PreparedScene, SampledPixelsEqualThePlainTracerAveragedOnRandomPictures) {
    for (unsigned seed = FirstSeed(); seed < FirstSeed() + 12; ++seed) {
        TestRandom draw(seed);
        RandomPicture r = MakeRandomPicture(draw);
        // Small pictures: every pixel of them, sampled.
        Picture& p = r.picture;
        p.width = std::min(p.width, 40);
        p.height = std::min(p.height, 24);
        ExpectSameSampled(p, 2 + static_cast<int>(seed % 3), "seed " + std::to_string(seed) + " (" + r.description + ")");
        if (HasFailure()) return;
    }
}

// A pixel's terms, every value to the bit, or the Failure its tracing raised.
template <class Trace>
std::string TermsOutcome(Trace&& trace) {
    try {
        const PixelTerms t = trace();
        std::ostringstream text;
        text << std::hexfloat;
        for (const auto* term : {&t.ambient, &t.diffuse, &t.highlight, &t.reflection})
            text << (*term)[0] << ' ' << (*term)[1] << ' ' << (*term)[2] << " | ";
        text << static_cast<int>(t.shadow) << " object " << t.object << " at " << t.distance << " normal "
             << t.normal.x << ' ' << t.normal.y << ' ' << t.normal.z;
        return text.str();
    } catch (const Failure& failure) {
        return std::string("Failure(") + failure.what() + ')';
    }
}

// The component pictures' terms through the prepared scene's searches.
TEST(PreparedScene, TermsEqualThePlainTracersOnRandomPictures) {
    for (unsigned seed = FirstSeed(); seed < FirstSeed() + 40; ++seed) {
        TestRandom draw(seed);
        const RandomPicture r = MakeRandomPicture(draw);
        const Picture& p = r.picture;
        for (TraceMethod method : Methods()) {
            const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height, method);
            std::mt19937_64 pixels(seed);
            for (int i = 0; i < 300 && !HasFailure(); ++i) {
                const int px = static_cast<int>(pixels() % static_cast<unsigned>(p.width));
                const int py = static_cast<int>(pixels() % static_cast<unsigned>(p.height));
                const std::string expected =
                    TermsOutcome([&] { return TraceTerms(p.scene, p.view, p.switches, px, py, p.width, p.height); });
                // Alone, and in the row that holds it with its neighbours on the picture.
                const int first = AlignedRow(px);
                unsigned lanes = 0;
                for (int lane = 0; lane < PreparedScene::RowLanes; ++lane)
                    if (first + lane < p.width) lanes |= 1u << lane;
                const std::pair<const char*, std::string> ways[] = {
                    {"alone", TermsOutcome([&] { return prepared.TraceTerms(px, py); })},
                    {"in a row", TermsOutcome([&] {
                         PixelTerms row[PreparedScene::RowLanes];
                         prepared.TraceTermsRow(first, py, lanes, row);
                         return row[px - first];
                     })}};
                for (const auto& [way, actual] : ways)
                    EXPECT_EQ(actual, expected) << "seed " << seed << " (" << r.description << "), " << NameOf(method)
                                                << " method, pixel (" << px << ", " << py << ") traced " << way;
            }
        }
        if (HasFailure()) return;
    }
}

// What --explain tells of a pixel, against the picture: the story's colour
// is the picture's pixel, each pass's additions run up to the sums it ends
// with, and those sums give the components.
TEST(ExplainPixel, TellsThePicturesPixelOnRandomPictures) {
    for (unsigned seed = FirstSeed(); seed < FirstSeed() + 60; ++seed) {
        TestRandom draw(seed);
        const RandomPicture r = MakeRandomPicture(draw);
        const Picture& p = r.picture;
        const PreparedScene picture(p.scene, p.view, p.switches, p.width, p.height);
        for (int i = 0; i < 40 && !HasFailure(); ++i) {
            const int px = draw.Below(p.width);
            const int py = draw.Below(p.height);
            const int samples = i % 5 == 4 ? 2 : 1;
            const std::string where = "seed " + std::to_string(seed) + " (" + r.description + "), pixel (" +
                                      std::to_string(px) + ", " + std::to_string(py) + ")";
            const Outcome expected = OutcomeOf([&] { return picture.TracePixel(px, py, samples); });
            std::optional<PixelStory> story;
            const Outcome told = OutcomeOf([&] {
                story = ExplainPixel(p.scene, p.view, p.switches, px, py, p.width, p.height, 1, samples);
                return story->colour;
            });
            ASSERT_EQ(told, expected) << where;
            if (!story) continue;
            for (const TraceStory& trace : story->traces) {
                std::array<double, 3> sums{};
                for (const PassStory& pass : trace.passes) {
                    if (!pass.hit) break;
                    for (std::size_t c = 0; c < 3; ++c) sums[c] = sums[c] + pass.adds[c];
                    EXPECT_EQ(sums, pass.sumsAfter) << where;
                }
                EXPECT_EQ(sums, trace.sums) << where;
                const Rgb components{RoundToInt16(trace.scaled[0]), RoundToInt16(trace.scaled[1]),
                                     RoundToInt16(trace.scaled[2])};
                EXPECT_EQ(components, trace.colour) << where;
            }
        }
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tessaro::test
