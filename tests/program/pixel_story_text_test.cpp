/*
 * Checks that the text and JSON stories of one traced pixel tell the tracer's steps with its exact
 * numbers. Every test reads the same fixed story from GroundInShadow: a ray straight down onto a
 * checkered ground box whose light is blocked by a small box. The English text is searched line by
 * line, the brief form must drop the per-object test lines, the Japanese form must carry the same
 * numbers, and the JSON must hold the same values in one document.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "program/pixel_story_text.h"
#include "tracer/explain.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

using namespace test;

// Seen from straight above: the checkered ground, in the shadow of a small
// box up the light's way (the story tracer/explain_test.cpp checks number
// by number).
PixelStory GroundInShadow() {
    // Two surface rows are given; the expected text shows the ground hit taking row 1, picked by
    // its checker cells summing to 75.
    const Scene scene = MakeScene(
        {Box({0, -1, 0}, {10, 1, 10}, CheckeredMaterial), Box({3, 3, 0}, {0.5, 0.5, 0.5}, 2)},
        {{0, Surface{.colour = {0, 1, 0}, .ambient = 0.5}},
         {1, Surface{.colour = {1, 0.4, 0}, .ambient = 0.2, .diffuse = 0.5, .highlight = 0.3, .sharpness = 2}}});
    // sqrt(0.5) makes (diagonal, diagonal, 0) a unit vector: 0.5 + 0.5 = 1.
    const double diagonal = std::sqrt(0.5);
    // The expected headers below read this as pixel 1,1 of a 2x2 picture at quality 1 with one
    // sample.
    return ExplainPixel(scene, LookingDown({0, 10, 0}, {diagonal, diagonal, 0}), {}, 1, 1, 2, 2, 1, 1);
}

TEST(PixelStoryText, TellsEachStepWithNumbersThatReadBack) {
    // Each line is searched on its own, so the lines around it and their order do not matter.
    const std::string text = PixelStoryText(GroundInShadow(), {});
    // Worked numbers: shadowed, only ambient adds, 0.2 × (1, 0.4, 0) = (0.2, 0.08, 0); times 255
    // gives 51 and 20.4, shown as components 51 and 20. The highlight cosine is squared twice,
    // once per sharpness step.
    for (const char* line : {"pixel 1,1 of 2x2, quality 1\n",
                             "pass 1 (primary ray), weight 1\n",
                             "  ray: origin (0, 10, 0), direction (0, -1, 0)\n",
                             "  tested: object 0 at 10 (nearest so far)\n",
                             "  misses: object 1\n",
                             "  hit: object 0 (box), centre (0, -1, 0), size (10, 1, 10)\n",
                             "  distance 10, hit point (0, 0, 0), normal (0, 1, 0)\n",
                             "  material: row 1 (checker cells 25 + 25 + 25 = 75): colour (1, 0.4, 0), ambient 0.2, "
                             "diffuse 0.5, mirror 0, highlight 0.3, sharpness 2\n",
                             "  highlight: cosine 0.9238795275112868, squared 0.8535533813544784, squared "
                             "0.7285533748216637\n",
                             "  diffuse: cosine 0.7071067811865476\n",
                             "  shadow: blocked by object 1 at 3.5355339059327373\n",
                             "  adds: 0.2, 0.08000000000000002, 0 (weight 1); sums now 0.2, 0.08000000000000002, 0\n",
                             "  reflection: none\n", "times 255: 51, 20.400000000000006, 0\n",
                             "components: 51, 20, 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    // Brief: the hit alone.
    const std::string brief = PixelStoryText(GroundInShadow(), {.brief = true});
    // Brief keeps the hit but drops the candidate and miss lines.
    EXPECT_EQ(brief.find("tested:"), std::string::npos) << brief;
    EXPECT_EQ(brief.find("misses:"), std::string::npos) << brief;
    EXPECT_NE(brief.find("hit: object 0 (box)"), std::string::npos) << brief;
}

TEST(PixelStoryText, JapaneseHasTheSameNumbers) {
    const std::string text = PixelStoryText(GroundInShadow(), {.language = Language::Japanese});
    // The blocker's distance matches the English shadow line digit for digit.
    EXPECT_NE(text.find("影: 遮る物体 1 位置 3.5355339059327373\n"), std::string::npos) << text;
    EXPECT_NE(text.find("成分: 51, 20, 0\n"), std::string::npos) << text;
}

TEST(PixelStoryJson, OneDocumentWithTheSameValues) {
    const std::string json = PixelStoryJson(GroundInShadow(), true);
    // Object 0 is the only candidate listed, and the checker sum matches the text's 75.
    for (const char* part : {"{\"pixel\":[1,1],\"picture\":[2,2],\"quality\":1,\"traced\":[1,1],\"samples\":1,",
                             "\"candidates\":[{\"object\":0,\"t\":10,\"hits\":true,\"nearest\":true}]",
                             "\"checkerCells\":[25,25,25],\"checkerSum\":75",
                             "\"shadow\":{\"tested\":true,\"blocker\":{\"object\":1,\"t\":3.5355339059327373}}",
                             "\"components\":[51,20,0]}\n"})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in\n" << json;
}

}  // namespace
}  // namespace tessaro
