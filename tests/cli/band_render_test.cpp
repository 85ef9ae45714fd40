/*
 * Checks that rendering in bands over several threads gives exactly the whole single-threaded
 * picture, with progress reported in order up to the height, and pins the text of a progress bar
 * line.
 */
#include "band_render.h"

#include <gtest/gtest.h>

#include "cli/test_name.h"

#include "dialog/settings.h"
#include "progress.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "scene/random_source.h"

namespace tessaro {
namespace {

struct BandCase {
    int width, height, quality, bands, threads;
};

class RenderInBandsTest : public testing::TestWithParam<BandCase> {};

TEST_P(RenderInBandsTest, EqualsTheWholePicture) {
    const BandCase c = GetParam();
    Settings settings;
    RandomSource random;
    ReseedFromDataNumber(random, "4711");
    const ViewBasis view = SetUpView(settings, static_cast<float>(c.width), {static_cast<std::int16_t>(c.quality), 95, 0});
    Scene scene;
    BuildScene(settings, random, scene);
    const WalkLayout layout = LayoutFor(c.width, c.height, c.quality);

    std::vector<int> reported;
    const Image banded = RenderInBands(scene, view, settings.switches, layout, c.threads, c.bands,
                                       [&](int done, int total) {
                                           EXPECT_EQ(total, c.height);
                                           reported.push_back(done);
                                       });
    // The reference uses the same scene, view and layout on one thread, so any difference comes
    // from the banding alone.
    EXPECT_EQ(banded, RenderPicture(scene, view, settings.switches, layout, 1));
    ASSERT_FALSE(reported.empty());
    // Progress may repeat a count but never go back, and must end at the full height.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), c.height);
}

// Cases cover one band, zero bands, and more bands than rows (1000 for a 3-row picture), at
// qualities from 1 to 32.
INSTANTIATE_TEST_SUITE_P(Layouts, RenderInBandsTest,
                         testing::Values(BandCase{37, 23, 1, 50, 2}, BandCase{37, 23, 1, 1, 1},
                                         BandCase{37, 23, 2, 7, 2}, BandCase{40, 30, 8, 50, 3},
                                         BandCase{33, 17, 32, 50, 2}, BandCase{5, 3, 16, 1000, 2},
                                         BandCase{64, 36, 4, 0, 2}),
                         [](const testing::TestParamInfo<BandCase>& info) {
                             const BandCase& c = info.param;
                             return CaseName(info.index, std::to_string(c.width) + "x" + std::to_string(c.height) +
                                                             " q" + std::to_string(c.quality) + " bands" +
                                                             std::to_string(c.bands) + " threads" +
                                                             std::to_string(c.threads));
                         });

// The bar is 30 characters filled in proportion, so 50 of 100 gives 15 marks; the third argument,
// in seconds, shows as 0:10 left at 50% and as 1:02:05 (3725 s) in all once done, and at 0% no
// time is shown.
TEST(ProgressBar, Line) {
    EXPECT_EQ(ProgressBar::Line(0, 100, 1.0), "[                              ]   0%");
    EXPECT_EQ(ProgressBar::Line(50, 100, 10.0), "[###############               ]  50%  0:10 left");
    EXPECT_EQ(ProgressBar::Line(100, 100, 3725.0), "[##############################] 100%  1:02:05 in all");
}

}  // namespace
}  // namespace tessaro
