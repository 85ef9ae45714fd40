#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/test_random.h"
#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro {
namespace {

using namespace test;

constexpr double Far = 1000.0;

struct IntersectionCase {
    const char* name;
    Row object;
    Vec3 origin;
    Vec3 direction;
    double t;       // Far: no hit
    Vec3 normal;    // checked only for a hit
    friend void PrintTo(const IntersectionCase& c, std::ostream* out) { *out << c.name; }
};

class IntersectionTest : public testing::TestWithParam<IntersectionCase> {};

TEST_P(IntersectionTest, FindsDistanceAndNormal) {
    const IntersectionCase& c = GetParam();
    const Scene scene = MakeScene({Box({0, -2, 0}, {20, 1, 20}, -1), c.object}, {});
    const ViewBasis view = LookingDown({0, 10, 0}, {0, 1, 0});
    const ObjectHit hit = TestObject(scene, view, ObjectSwitches{}, 1, c.origin, c.direction);
    EXPECT_DOUBLE_EQ(hit.t, c.t);
    if (c.t != Far) {
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-12) << hit.normal;
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-12) << hit.normal;
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-12) << hit.normal;
    }
}

// A unit cube around the origin unless a row says otherwise. Directions need
// not be unit for the box test, which keeps the edge cases exact.
const Row UnitBox = Box({0, 0, 0}, {1, 1, 1}, 2);
const Row UnitSphere = Ellipsoid({0, 0, 0}, {1, 1, 1}, 2);

INSTANTIATE_TEST_SUITE_P(
    Box, IntersectionTest,
    testing::Values(
        IntersectionCase{"HeadOn", UnitBox, {0, 0, 5}, {0, 0, -1}, 4, {0, 0, 1}},
        IntersectionCase{"GrazingAlongTheTopFace", UnitBox, {0, 1, 5}, {0, 0, -1}, 4, {0, 0, 1}},
        IntersectionCase{"JustAboveTheTopFace", UnitBox, {0, 1.000001, 5}, {0, 0, -1}, Far, {}},
        IntersectionCase{"MissBeside", UnitBox, {0, 5, 5}, {0, 0, -1}, Far, {}},
        // From inside only the face on the origin's side of each axis counts.
        IntersectionCase{"FromInsideAwayFromTheNearFace", UnitBox, {0, 0, -0.5}, {0, 0, 1}, -0.5, {0, 0, -1}},
        IntersectionCase{"FromInsideTowardTheNearFace", UnitBox, {0, 0, 0.5}, {0, 0, 1}, 0.5, {0, 0, -1}},
        IntersectionCase{"BehindTheOrigin", UnitBox, {0, 0, 5}, {0, 0, 1}, -4, {0, 0, -1}},
        IntersectionCase{"ParallelToTheXFaces", UnitBox, {0.5, 5, 2.5}, {0, -1, -0.5}, 4, {0, 1, 0}},
        IntersectionCase{"ParallelToTheXFacesMissing", UnitBox, {2, 5, 0}, {0, -1, 0}, Far, {}},
        IntersectionCase{"OnTheEdgeOfXAndYTakesY", UnitBox, {5, 5, 0}, {-1, -1, 0}, 4, {0, 1, 0}},
        IntersectionCase{"OnTheCornerTakesZ", UnitBox, {5, 5, 5}, {-1, -1, -1}, 4, {0, 0, 1}},
        IntersectionCase{"OffCentreFromTheNegativeSide", Box({10, 0, 0}, {2, 0.5, 1}, 2), {0, 0, 0}, {1, 0, 0}, 8,
                         {-1, 0, 0}}),
    [](const testing::TestParamInfo<IntersectionCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Ellipsoid, IntersectionTest,
    testing::Values(
        IntersectionCase{"HeadOnUnitSphere", UnitSphere, {0, 0, 5}, {0, 0, -1}, 4, {0, 0, 1}},
        // The smaller root even when it is negative: no hit from inside.
        IntersectionCase{"FromInsideTakesTheNegativeRoot", UnitSphere, {0, 0, 0}, {0, 0, 1}, -1, {0, 0, -1}},
        IntersectionCase{"BehindTheOrigin", UnitSphere, {0, 0, 5}, {0, 0, 1}, -6, {0, 0, -1}},
        IntersectionCase{"Miss", UnitSphere, {0, 2, 5}, {0, 0, -1}, Far, {}},
        IntersectionCase{"Tangent", UnitSphere, {0, 1, 5}, {0, 0, -1}, 5, {0, 1, 0}},
        // Semi-axis 2 along x: coefficient 1/4.
        IntersectionCase{"StretchedAlongX", Ellipsoid({0, 0, 0}, {0.25, 1, 1}, 2), {5, 0, 0}, {-1, 0, 0}, 3,
                         {1, 0, 0}},
        IntersectionCase{"OffCentre", Ellipsoid({0, 3, 0}, {1, 1, 1}, 2), {0, 10, 0}, {0, -1, 0}, 6, {0, 1, 0}}),
    [](const testing::TestParamInfo<IntersectionCase>& info) { return std::string(info.param.name); });

// a = sx·dx² + sy·dy² + sz·dz² and c = sx·ox² + ... - 1 take each square
// before its coefficient. For this ray (s·d)·d rounds differently in the
// last bit and gives 0x1.f3ab7a73c402ap+1; the distance is exact to the bit.
TEST(EllipsoidTest, TakesEachSquareBeforeItsCoefficient) {
    const Scene scene = MakeScene({Box({0, -20, 0}, {20, 1, 20}, -1), Ellipsoid({0, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 2)}, {});
    const ViewBasis view = LookingDown({0, 10, 0}, {0, 1, 0});
    const ObjectHit hit = TestObject(scene, view, ObjectSwitches{}, 1, {0, 0, 5}, {0.3, 0, -0.9539392014169457});
    EXPECT_EQ(hit.t, 0x1.f3ab7a73c402dp+1) << std::hexfloat << hit.t;
}

struct SwitchCase {
    const char* name;
    ObjectSwitches switches;
    bool groundHit, boxHit, ellipsoidHit;
    friend void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }
};

class SwitchTest : public testing::TestWithParam<SwitchCase> {};

// Object 0 obeys the ground switch alone, though it is a box.
TEST_P(SwitchTest, SwitchedOffKindsAreNeverHit) {
    const SwitchCase& c = GetParam();
    const Scene scene = MakeScene({Box({0, -2, 0}, {20, 1, 20}, -1), Box({0, 5, 0}, {1, 1, 1}, 1),
                                   Ellipsoid({0, 10, 0}, {1, 1, 1}, 2)},
                                  {});
    const ViewBasis view = LookingDown({0, 50, 0}, {0, 1, 0});
    // From far below each object, straight up: every object lies in the way.
    auto hits = [&](int k) {
        const double t = TestObject(scene, view, c.switches, k, {0, -20, 0}, {0, 1, 0}).t;
        return t > view.hitEpsilon && t < view.farDistance;
    };
    EXPECT_EQ(hits(0), c.groundHit);
    EXPECT_EQ(hits(1), c.boxHit);
    EXPECT_EQ(hits(2), c.ellipsoidHit);
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchTest,
                         testing::Values(SwitchCase{"AllOn", {true, true, true}, true, true, true},
                                         SwitchCase{"GroundOff", {false, true, true}, false, true, true},
                                         SwitchCase{"SpheresOff", {true, false, true}, true, true, false},
                                         SwitchCase{"CubesOff", {true, true, false}, true, false, true}),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(PrimaryRay, OnePixelIsOneNinetyNinthOfAUnitOnTheImagePlane) {
    const ViewBasis view = LookingAlongMinusZ({0, 0, 0}, {0, 1, 0});  // image plane 1 unit away
    auto expectRay = [&](int px, int py, int w, int h, Vec3 expected) {
        const Vec3 d = PrimaryRay(view, px, py, w, h);
        EXPECT_NEAR(d.x, expected.x, 1e-12) << px << ',' << py;
        EXPECT_NEAR(d.y, expected.y, 1e-12) << px << ',' << py;
        EXPECT_NEAR(d.z, expected.z, 1e-12) << px << ',' << py;
    };
    const double diagonal = std::sqrt(0.5);
    expectRay(320, 240, 640, 480, {0, 0, -1});
    expectRay(419, 240, 640, 480, {diagonal, 0, -diagonal});   // 99 columns right: 45 degrees
    expectRay(320, 141, 640, 480, {0, diagonal, -diagonal});   // 99 rows up
    // An odd width centres on 320.5: column 320 lies half a pixel left.
    const Vec3 odd = PrimaryRay(view, 320, 240, 641, 480);
    EXPECT_LT(odd.x, 0);
    EXPECT_NEAR(odd.x / -odd.z, -0.5 / 99, 1e-15);
}

// A ray that leaves an object's surface (a reflected ray, or a shadow ray
// on the lit side) must not find the same object again beyond HitEpsilon.
TEST(TestObject, RayLeavingASurfaceNeverHitsItAgain) {
    const ViewBasis view = LookingDown({0, 50, 0}, {0, 1, 0});
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        TestRandom random(seed);
        auto uniform = [&random](double low, double high) { return random.Uniform(low, high); };
        auto unitVector = [&] {
            for (;;) {
                const Vec3 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
                const double length = Length(v);
                if (length > 0.1 && length <= 1) return v / length;
            }
        };
        const bool box = seed % 2 == 0;
        const Vec3 centre{uniform(-15, 15), uniform(-15, 15), uniform(-15, 15)};
        const Vec3 size = box ? Vec3{uniform(0.2, 3.2), uniform(0.2, 3.2), uniform(0.2, 3.2)}
                              : Vec3{uniform(0.02, 0.32), uniform(0.02, 0.32), uniform(0.02, 0.32)};
        const Scene scene = MakeScene({box ? Box(centre, size, 1) : Ellipsoid(centre, size, 1)}, {});
        // Aim from afar at a point well inside the object.
        const Vec3 reach = box ? size : Vec3{1 / std::sqrt(size.x), 1 / std::sqrt(size.y), 1 / std::sqrt(size.z)};
        const Vec3 aim = centre + Vec3{reach.x * uniform(-0.5, 0.5), reach.y * uniform(-0.5, 0.5),
                                       reach.z * uniform(-0.5, 0.5)};
        const Vec3 origin = centre + uniform(20, 60) * unitVector();
        const Vec3 direction = Normalize(aim - origin);
        const ObjectHit in = TestObject(scene, view, {}, 0, origin, direction);
        ASSERT_GT(in.t, view.hitEpsilon) << "seed " << seed;
        ASSERT_LT(in.t, view.farDistance) << "seed " << seed;

        const Vec3 hitPoint = origin + in.t * direction;
        const Vec3 reflected = direction + (-2 * Dot(in.normal, direction)) * in.normal;
        Vec3 outward = unitVector();
        if (Dot(outward, in.normal) < 0) outward = -1.0 * outward;
        for (const Vec3 leaving : {reflected, outward}) {
            const double t = TestObject(scene, view, {}, 0, hitPoint, leaving).t;
            EXPECT_FALSE(t > view.hitEpsilon && t < view.farDistance)
                << "seed " << seed << (box ? " box" : " ellipsoid") << " hit again at t=" << t << " from "
                << hitPoint << " along " << leaving << ", normal " << in.normal;
        }
    }
}

}  // namespace
}  // namespace tessaro
