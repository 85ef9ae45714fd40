/*
 * Checks that RenderPicture paints the same picture as walking the layout step by step with
 * PaintingSteps, which traces each pixel itself, at several qualities and thread counts. Also
 * checks that RenderSampledPicture equals the plain tracer averaged over its samples, and that
 * each block takes the colour of its top-left traced pixel. ForEachRow is tested for visiting
 * every row once and for passing a row's exception back to the caller. The rest covers Image:
 * clipped Fill and Paint, and copies that keep their pixels when the original is written,
 * including a copy read on another thread.
 */
#include "render/picture.h"

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "render/image.h"
#include "render/pixel_walk.h"
#include "render/same_image.h"
#include "scene/build_scene.h"
#include "scene/random_source.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

// Paints the walk onto an image the way the render window does: clipped
// boxes and pixels, straight from the tracer.
class PaintingSteps : public WalkSteps {
public:
    // The image starts out Unpainted in every pixel, so any pixel the walk never reaches can be
    // found afterwards.
    PaintingSteps(const Scene& scene, const ViewBasis& view, int width, int height)
        : image(width, height, Unpainted), scene_(scene), view_(view) {}

    static constexpr std::uint32_t Unpainted = 0x01020304;  // no packed colour has a fourth byte
    Image image;

    bool BeginRow(int) override { return true; }
    bool BeginBlock(int, int) override { return true; }
    // Traces with default object switches at the full image size, the same inputs RenderPicture
    // gets in these tests.
    Rgb Trace(int px, int py) override {
        return TracePixel(scene_, view_, ObjectSwitches{}, px, py, image.Width(), image.Height());
    }
    // Hands boxes straight to Fill, which clips to the picture itself, as ImageFillTest shows.
    void FillBox(int x1, int y1, int x2, int y2, std::uint32_t colour) override {
        image.Fill(x1, y1, x2, y2, colour);
    }
    void SetPixel(int x, int y, std::uint32_t colour) override {
        // Pixels outside the picture are dropped here rather than passed on to Set.
        if (image.Contains(x, y)) image.Set(x, y, colour);
    }

private:
    // The painter holds references, so the scene and the view must outlive it.
    const Scene& scene_;
    const ViewBasis& view_;
};

struct SceneAndView {
    Scene scene;
    ViewBasis view;
};

// Builds the default scene and sets up the default view for the picture width, with the quality
// put into the RenderSettings that SetUpView takes.
SceneAndView DefaultScene(int width, int quality) {
    RandomSource random;
    random.NextRandom(-4711.0f);
    SceneAndView result;
    result.view = SetUpView(ViewParameters(), static_cast<float>(width), RenderSettings{static_cast<std::int16_t>(quality), 95, 0});
    BuildScene(SceneParameters(), random, result.scene);
    return result;
}

class PictureTest : public testing::TestWithParam<int> {};

TEST_P(PictureTest, RenderPictureEqualsWhatTheWalkPaints) {
    constexpr int width = 37;
    constexpr int height = 23;
    const int quality = GetParam();
    const SceneAndView s = DefaultScene(width, quality);
    // The layout depends on the size and the quality; the walk and RenderPicture both use this
    // same layout.
    const WalkLayout layout = LayoutFor(width, height, quality);

    PaintingSteps painter(s.scene, s.view, width, height);
    // Every step override returns true, so the walk must run to its end and return true.
    ASSERT_TRUE(WalkPicture(layout, painter));
    // One thread, so the comparison is with a single-threaded render.
    const Image rendered = RenderPicture(s.scene, s.view, ObjectSwitches{}, layout, 1);

    ASSERT_EQ(rendered.Width(), width);
    ASSERT_EQ(rendered.Height(), height);
    int differing = 0;
    std::uint32_t colours = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            EXPECT_NE(painter.image.At(x, y), PaintingSteps::Unpainted) << "unpainted " << x << ',' << y;
            // Every differing pixel is counted, but only the first five are reported one by one.
            if (rendered.At(x, y) != painter.image.At(x, y) && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << ',' << y << ": " << rendered.At(x, y) << " vs "
                              << painter.image.At(x, y);
            // OR-ing every colour gives 0 only if every pixel is black.
            colours |= rendered.At(x, y);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(colours, 0u) << "the picture is black: the scene is not in view";
}

// 32 is larger than the height of 23, so the blocks of the coarsest walk reach past the bottom
// edge.
INSTANTIATE_TEST_SUITE_P(Qualities, PictureTest, testing::Values(1, 2, 8, 32),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Quality" + std::to_string(info.param);
                         });

TEST(RenderPicture, ThreadCountDoesNotChangeThePicture) {
    constexpr int width = 61;
    constexpr int height = 47;
    for (int quality : {1, 4}) {
        const SceneAndView s = DefaultScene(width, quality);
        const WalkLayout layout = LayoutFor(width, height, quality);
        const Image one = RenderPicture(s.scene, s.view, ObjectSwitches{}, layout, 1);
        // The pictures made with 3 threads and with 0 threads must match the one-thread picture
        // exactly, at both qualities.
        EXPECT_EQ(one, RenderPicture(s.scene, s.view, ObjectSwitches{}, layout, 3)) << "quality " << quality;
        EXPECT_EQ(one, RenderPicture(s.scene, s.view, ObjectSwitches{}, layout, 0)) << "quality " << quality;
    }
}

TEST(RenderPicture, BlockPixelsTakeTheColourOfTheirTracedPixel) {
    constexpr int width = 20;
    constexpr int height = 12;
    const SceneAndView s = DefaultScene(width, 8);
    const WalkLayout layout = LayoutFor(width, height, 8);
    const Image image = RenderPicture(s.scene, s.view, ObjectSwitches{}, layout, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.At(x, y), PackRgb(TracePixel(s.scene, s.view, {}, x / 8 * 8, y / 8 * 8, width, height)))
                << x << ',' << y;
    // A layout of width 0 gives an empty image.
    EXPECT_TRUE(RenderPicture(s.scene, s.view, ObjectSwitches{}, LayoutFor(0, 5, 8), 2).Empty());
}

// Seeded pictures sampled 2 x 2 against the plain tracer averaged, in both
// walk modes; one sample is RenderPicture's picture.
TEST(RenderSampledPicture, EqualsThePlainTracerAveraged) {
    for (int quality : {1, 4}) {
        for (unsigned seed : {4711u, 20240611u, 99u}) {
            SceneParameters parameters;
            // Each seed gives its own object count between 8 and 47 and its own mirror value.
            parameters.objectCount = static_cast<std::int16_t>(8 + seed % 40);
            parameters.mirror = seed % 10;
            RandomSource random;
            random.SeedFromDataNumber(static_cast<float>(seed));
            Scene scene;
            BuildScene(parameters, random, scene);
            const ViewBasis view = SetUpView(ViewParameters(), 45, RenderSettings{static_cast<std::int16_t>(quality), 95, 0});
            const WalkLayout layout = LayoutFor(45, 26, quality);
            // The middle switch is on only for even seeds, so both of its settings are covered.
            const ObjectSwitches switches{true, seed % 2 == 0, true};

            // With one sample per pixel, RenderSampledPicture must equal RenderPicture.
            EXPECT_EQ(RenderSampledPicture(scene, view, switches, layout, 1, 2),
                      RenderPicture(scene, view, switches, layout, 1))
                << "seed " << seed << ", quality " << quality;
            const Image sampled = RenderSampledPicture(scene, view, switches, layout, 2, 2);
            // A fine layout traces every pixel; otherwise each pixel shows the top-left pixel of
            // its step-sized block.
            const int step = layout.fine ? 1 : layout.step;
            for (int y = 0; y < 26; ++y)
                for (int x = 0; x < 45; ++x) {
                    const Rgb c = test::PlainTracerAveraged(scene, view, switches, x / step * step,
                                                                       y / step * step, 45, 26, 2);
                    ASSERT_EQ(sampled.At(x, y), PackRgb(c))
                        << "seed " << seed << ", quality " << quality << ", pixel " << x << ',' << y;
                }
        }
    }
}

TEST(ForEachRow, VisitsEveryRowOnceAndPassesAFailureOn) {
    // Atomic counters, because rows may run on several threads at once.
    std::vector<std::atomic<int>> visits(100);
    ForEachRow(100, 4, [&](int y) { ++visits[static_cast<std::size_t>(y)]; });
    for (int y = 0; y < 100; ++y) EXPECT_EQ(visits[static_cast<std::size_t>(y)].load(), 1) << y;

    // The exception thrown at row 17 on a worker must reach the caller as the same Failure type.
    EXPECT_THROW(ForEachRow(50, 3,
                            [](int y) {
                                if (y == 17) throw Failure("row 17");
                            }),
                 Failure);
}

struct FillCase {
    const char* name;
    int x1, y1, x2, y2;
    const char* expected;  // rows of a 4 x 3 image, '#' filled
    friend void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }
};

class ImageFillTest : public testing::TestWithParam<FillCase> {};

// x2 and y2 are exclusive and the corners may come in either order. For example (1, 1, 3, 2) fills
// x = 1 and 2 on row 1 only, and (3, 2, 1, 1) fills the same pixels.
TEST_P(ImageFillTest, FillsTheClippedRectangle) {
    const FillCase& c = GetParam();
    Image image(4, 3, 0);
    image.Fill(c.x1, c.y1, c.x2, c.y2, 7);
    std::string rows;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) rows += image.At(x, y) == 7 ? '#' : '.';
        rows += y < 2 ? "/" : "";
    }
    EXPECT_EQ(rows, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, ImageFillTest,
    testing::Values(FillCase{"Inside", 1, 1, 3, 2, "..../.##./...."}, FillCase{"OverTheTopLeft", -2, -2, 2, 1, "##../..../...."},
                    FillCase{"OverTheBottomRight", 3, 2, 10, 10, "..../..../...#"},
                    FillCase{"CornersSwapped", 3, 2, 1, 1, "..../.##./...."},
                    FillCase{"Empty", 2, 1, 2, 3, "..../..../...."},
                    FillCase{"RightOfThePicture", 4, 0, 8, 3, "..../..../...."},
                    FillCase{"BelowThePicture", 0, 3, 4, 7, "..../..../...."}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// Each writer works on a fresh copy: Set, a full Fill, a partial Fill and Paint. The original must
// keep all six pixels at 1 while each copy changes.
TEST(Image, ACopyIsIndependentOfThePictureItWasMadeFrom) {
    const Image original(3, 2, 1);
    const std::uint32_t row[3] = {7, 8, 9};
    // Each way of writing, on a fresh copy: the original keeps its pixels.
    for (int writer = 0; writer < 4; ++writer) {
        Image copy = original;
        if (writer == 0) copy.Set(1, 1, 5);
        if (writer == 1) copy.Fill(0, 0, 3, 2, 5);  // all of it
        if (writer == 2) copy.Fill(1, 0, 2, 2, 5);
        if (writer == 3) copy.Paint(0, 1, 3, 1, row, 0);
        EXPECT_TRUE(test::SameImage(original, Image(3, 2, 1))) << "writer " << writer;
        EXPECT_FALSE(test::SameImage(copy, original)) << "writer " << writer;
    }
    Image copy = original;
    EXPECT_TRUE(test::SameImage(copy, original));
    // A default-made image compares equal to a 0 × 0 one.
    EXPECT_EQ(Image(), Image(0, 0));
}

// The recorder reads its copy of a picture on its own thread and lets it go
// there while the window writes the next one into the picture it came
// from: the writes must neither reach the copy nor overlap its reads.
TEST(Image, ACopyReadOnAnotherThreadKeepsItsPixelsWhileThePictureIsWritten) {
    Image picture(64, 8, 0);
    picture.Set(0, 0, 0);  // a buffer of every row, written in place once alone
    for (std::uint32_t round = 1; round <= 200; ++round) {
        std::uint64_t expected = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) expected += picture.At(x, y);
        std::uint64_t read = 0;
        // The lambda captures its copy by value when the thread starts, reads it there, and
        // releases it on that thread by assigning an empty Image.
        std::thread reader([copy = picture, &read]() mutable {
            for (int y = 0; y < copy.Height(); ++y)
                for (int x = 0; x < copy.Width(); ++x) read += copy.At(x, y);
            copy = Image();
        });
        // While the reader runs, row round % 8 is overwritten with the value round, so each round
        // changes what a shared buffer would show.
        for (int x = 0; x < picture.Width(); ++x) picture.Set(x, static_cast<int>(round % 8), round);
        reader.join();
        // The reader's sum must equal the sum taken before the writes began.
        ASSERT_EQ(read, expected) << "round " << round;
    }
}

// A new or wholly filled picture holds one row of its colour until it is
// written; a picture of a megabyte and more gets a mapping of its own. Both
// keep every other pixel's colour through a write.
TEST(Image, KeepsTheOtherPixelsThroughWritesWhateverItsSize) {
    // 3 × 2 pixels stays small; 1024 × 600 is 614,400 pixels, past the megabyte size that the
    // comment above speaks of.
    for (const auto& [width, height] : {std::pair{3, 2}, std::pair{1024, 600}}) {
        Image image(width, height, 1);
        image.Set(width - 1, height - 1, 5);
        EXPECT_EQ(image.At(0, 0), 1u) << width;
        EXPECT_EQ(image.At(width - 1, height - 2), 1u) << width;
        EXPECT_EQ(image.At(width - 1, height - 1), 5u) << width;
        // After a whole-picture fill, one Set must still leave the opposite corner at the fill
        // colour.
        image.Fill(0, 0, width, height, 9);
        image.Set(0, 0, 2);
        EXPECT_EQ(image.At(width - 1, height - 1), 9u) << width;
        EXPECT_EQ(image.At(0, 0), 2u) << width;
    }
}

// stride is the distance between source rows, counted in pixels; 0 repeats the first row for every
// row of the block.
struct PaintCase {
    const char* name;
    int x, y, width, height;
    std::ptrdiff_t stride;
    const char* expected;  // rows of the 4 x 3 picture: a, b, ... for source colours 1, 2, ...
    friend void PrintTo(const PaintCase& c, std::ostream* out) { *out << c.name; }
};

class ImagePaintTest : public testing::TestWithParam<PaintCase> {};

TEST_P(ImagePaintTest, CopiesTheClippedBlock) {
    const PaintCase& c = GetParam();
    // Source row j holds the colours 1 + 5 j ... 5 + 5 j.
    std::uint32_t source[15];
    // source[i] = 1 + i, so with a stride of 5, row j of the block starts at colour 1 + 5 j.
    for (std::uint32_t i = 0; i < 15; ++i) source[i] = 1 + i;
    Image image(4, 3, 0);
    // The block is placed with its top-left corner at (x, y). Parts outside the 4 × 3 picture are
    // cut off, and the source is read from the matching offset.
    image.Paint(c.x, c.y, c.width, c.height, source, c.stride);
    std::string rows;
    for (int y = 0; y < 3; ++y) {
        // Colour 1 prints as 'a', colour 2 as 'b', and so on; 0 prints as '.'.
        for (int x = 0; x < 4; ++x) rows += image.At(x, y) == 0 ? '.' : static_cast<char>('a' + image.At(x, y) - 1);
        rows += y < 2 ? "/" : "";
    }
    EXPECT_EQ(rows, c.expected);
}

// OverTheTopLeft at (-1, -1) loses its first row and first column, so pixel (0, 0) gets source row
// 1, column 1, colour 7, shown as 'g'. OverTheBottomRight keeps only columns 2 and 3 on rows 1 and
// 2.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ImagePaintTest,
    testing::Values(PaintCase{"Inside", 1, 1, 2, 2, 5, "..../.ab./.fg."}, PaintCase{"RowRepeated", 0, 0, 3, 3, 0, "abc./abc./abc."},
                    PaintCase{"OverTheTopLeft", -1, -1, 3, 3, 5, "gh../lm../...."},
                    PaintCase{"OverTheBottomRight", 2, 1, 5, 3, 5, "..../..ab/..fg"},
                    PaintCase{"OutsideOrEmpty", 4, 0, 2, 2, 5, "..../..../...."},
                    PaintCase{"NoWidth", 1, 1, 0, 2, 5, "..../..../...."}),
    [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro
