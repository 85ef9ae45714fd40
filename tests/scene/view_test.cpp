/*
 * Checks the camera frame SetUpView builds from the eye, the picture width and the render
 * settings: its axes for the default eye, that they stay orthonormal and level for every eye on
 * the offered grid, how the screen scale grows, and the fixed tracing constants it writes on every
 * call.
 */
#include "scene/view.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Compares axis by axis, printing both vectors on a mismatch.
void ExpectNear(Vec3 actual, Vec3 expected, double tolerance = 1e-4) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

TEST(SetUpView, DefaultEyeGivesARightHandedFrameWithYUp) {
    const ViewBasis view = SetUpView(ViewParameters(), 1024.0f, RenderSettings{8, 100, 0});
    EXPECT_EQ(view.eye, (Vec3{20, 40, 20}));
    // back is the default eye (20, 40, 20) divided by its length √2400 ≈ 48.99, so 20 / 48.99 ≈
    // 0.4082.
    ExpectNear(view.back, {0.4082, 0.8165, 0.4082});
    ExpectNear(view.up, {-0.5774, 0.5774, -0.5774});
    // right is horizontal and perpendicular to back: (1, 0, -1) / √2.
    ExpectNear(view.right, {0.7071, 0, -0.7071});
    ExpectNear(Cross(view.right, view.up), view.back, 1e-12);
    // (-8, 9, -3) / sqrt(154)
    ExpectNear(view.light, {-0.6447, 0.7252, -0.2417});
}

TEST(SetUpView, FrameStaysOrthonormalForEveryOfferedEye) {
    // The eye lists offer -50 .. 50 in steps of 5, the distance 1 in place of 0.
    for (int x = -50; x <= 50; x += 5)
        for (int y = -50; y <= 50; y += 5)
            for (int z = -50; z <= 50; z += 5) {
                const ViewParameters eye{Vec3{double(x), double(y), z == 0 ? 1.0 : double(z)}};
                const ViewBasis v = SetUpView(eye, 800.0f, RenderSettings{8, 95, 0});
                SCOPED_TRACE("eye " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
                ASSERT_NEAR(Length(v.right), 1, 1e-12);
                ASSERT_NEAR(Length(v.up), 1, 1e-12);
                ASSERT_NEAR(Dot(v.right, v.up), 0, 1e-12);
                ASSERT_NEAR(Dot(v.up, v.back), 0, 1e-12);
                ASSERT_NEAR(v.right.y, 0, 1e-12);  // the horizon stays level
                // A positive up.y means the picture is never upside down.
                ASSERT_GT(v.up.y, 0);
                ExpectNear(Cross(v.right, v.up), v.back, 1e-12);
            }
}

struct ScaleCase {
    const char* name;
    float width;
    double sizeCode;
    int zoom;
    double expected;
    // Failure messages and parameter names show just the case name.
    friend void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }
};

class ScreenScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenScaleTest, GrowsWithWidthSizeCodeAndZoom) {
    const ScaleCase& c = GetParam();
    const ViewBasis view =
        SetUpView(ViewParameters(), c.width, RenderSettings{8, c.sizeCode, static_cast<std::int16_t>(c.zoom)});
    EXPECT_DOUBLE_EQ(view.screenScale, c.expected);
}

// Every case fits width · sizeCode · (6 + zoom) / 25600, for example 1024 · 100 · 6 / 25600 = 24
// and 1024 · 100 · 2 / 25600 = 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenScaleTest,
    testing::Values(ScaleCase{"Zoom0", 1024, 100, 0, 24}, ScaleCase{"ZoomMinus4", 1024, 100, -4, 8},
                    ScaleCase{"Zoom2", 1024, 100, 2, 32}, ScaleCase{"SizeCode90", 1024, 90, 0, 21.6},
                    ScaleCase{"HalfWidth", 512, 100, 0, 12}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// These constants are the same whatever the width, size code and zoom.
TEST(SetUpView, WritesTheTracingConstantsEveryTime) {
    const ViewBasis view = SetUpView(ViewParameters(), 640.0f, RenderSettings{1, 95, -2});
    EXPECT_EQ(view.farDistance, 1000.0);
    EXPECT_EQ(view.hitEpsilon, 0.001);
    EXPECT_EQ(view.checkerSize, 4.0);
}

}  // namespace
}  // namespace tessaro
