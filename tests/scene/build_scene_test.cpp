/*
 * Tests BuildScene, which fills a Scene's object and material tables from SceneParameters and a
 * RandomSource. Each test reseeds a source from a data number, builds a scene and checks its
 * tables. The checks cover pinned checksums for reproducibility, the ground row, value ranges, and
 * how each parameter level changes values, including whether it shifts the random draws that
 * follow. Row 0 is the ground, rows 1 to objects hold the objects, and material row 1 serves both
 * as the ground's second checker colour and as object 1's material. A count of 99 fills the last
 * row, while 0 and 100 throw Failure.
 */
#include "scene/build_scene.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {
namespace {

// What the commands do before building: reseed from the data number.
Scene BuildFor(const SceneParameters& parameters, float dataNumber) {
    // The source starts unseeded, and only the reseed below fixes its sequence, so the scene
    // depends on the data number alone.
    RandomSource random;
    // A negative argument reseeds. The value this call returns is thrown away, so the build's
    // first draw is the one after it.
    random.NextRandom(-dataNumber);
    Scene scene;
    BuildScene(parameters, random, scene);
    return scene;
}

// The default parameters with some changed.
template <class Change>
SceneParameters With(Change change) {
    // Starts from the defaults and lets the lambda change fields in place, so each test states
    // only what differs from a default scene.
    SceneParameters parameters;
    change(parameters);
    return parameters;
}

// FNV-1a over the bit patterns of object and material rows 0..N.
std::uint64_t Checksum(const Scene& scene) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto add = [&hash](double value) {
        // bit_cast hashes the exact bit pattern, so a change in the last bit of any entry, or a 0
        // turning into -0, changes the checksum.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int byte = 0; byte < 8; ++byte) {
            // Bytes are fed lowest first by shifting rather than read from memory, so the checksum
            // is the same on machines of either byte order.
            hash ^= (bits >> (8 * byte)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    };
    // Covers rows 0 through objects, the ground and each object. BuildScene leaves rows past the
    // count as they were, and hashing them would tie the checksum to their old contents.
    for (int row = 0; row <= scene.objects; ++row) {
        // Hashes the object row and then the material row of the same index; changing this order
        // changes every pinned checksum.
        for (double v : scene.objectTable[static_cast<std::size_t>(row)]) add(v);
        for (double v : scene.materialTable[static_cast<std::size_t>(row)]) add(v);
    }
    return hash;
}

// One pinned case: a data number and the checksum its default scene must give. PrintTo makes
// gtest's output show the case by its data number.
struct PinnedScene {
    float dataNumber;
    std::uint64_t checksum;
    friend void PrintTo(const PinnedScene& p, std::ostream* out) { *out << "data number " << p.dataNumber; }
};

class PinnedSceneTest : public testing::TestWithParam<PinnedScene> {};

// These checksums guard reproducibility across machines, compilers and
// versions: a data number must always give the same scene. They were taken
// once from this build; a change here means saved data numbers now draw
// different pictures.
TEST_P(PinnedSceneTest, DataNumberGivesTheSameTablesEverywhere) {
    const Scene scene = BuildFor(SceneParameters(), GetParam().dataNumber);
    // On failure the whole scene is streamed, so the differing tables can be seen, not just two
    // hashes.
    EXPECT_EQ(Checksum(scene), GetParam().checksum) << scene;
}

// Three data numbers under default settings, each case named from its number's text, for example
// Data4711.
INSTANTIATE_TEST_SUITE_P(DefaultSettings, PinnedSceneTest,
                         testing::Values(PinnedScene{4711, 0xaf04322f4d2ddb7bull}, PinnedScene{1, 0x80ec40df013483c7ull},
                                         PinnedScene{999998, 0x9797e23cd4e6e748ull}),
                         [](const testing::TestParamInfo<PinnedScene>& info) {
                             return "Data" + TextOfNumber(info.param.dataNumber);
                         });

TEST(BuildScene, WritesTheGroundAndTheCounts) {
    // Default parameters give 15 objects, each with a material of its own.
    const Scene scene = BuildFor(SceneParameters(), 4711);
    EXPECT_EQ(scene.objects, 15);
    EXPECT_EQ(scene.materials, 15);
    // The ground row is compared as one array, so every column, the last included, must match
    // exactly.
    const std::array<double, TableColumns> ground = {0, -2, 0, 20, 1, 20, 0, -1};
    EXPECT_EQ(scene.objectTable[0], ground);
}

// Replays the ground materials' draws: a discarded value, red, green, blue,
// ambient, diffuse, mirror, highlight, sharpness, for row 0 and then row 1.
TEST(BuildScene, SecondCheckerColourIsTheFirstMinusTheSecondNeverNegative) {
    // Counts colour channels where row 1's drawn colour exceeded row 0's, so the clamp to zero was
    // taken.
    int clamped = 0;
    for (float dataNumber = 1; dataNumber <= 40; ++dataNumber) {
        SCOPED_TRACE("data number " + TextOfNumber(dataNumber));
        RandomSource replay;
        replay.NextRandom(-dataNumber);
        double colour[2][3];
        for (auto& row : colour) {
            // The discarded draw that comes before each row's colour.
            replay.NextRandom(1);
            // Each channel is 0.5 plus a draw, so it lies in [0.5, 1.5).
            for (double& channel : row) channel = 0.5 + replay.NextRandom(1);
            // Skips the ambient, diffuse, mirror, highlight and sharpness draws so the next row's
            // colour draws line up.
            for (int draw = 0; draw < 5; ++draw) replay.NextRandom(1);
        }
        const Scene scene = BuildFor(SceneParameters(), dataNumber);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(scene.materialTable[0][static_cast<std::size_t>(c)], colour[0][c]);
            // For example, red 0.7 in row 0 and a drawn 0.9 for row 1 give -0.2, which is stored
            // as 0. A drawn 0.4 gives 0.3.
            const double difference = colour[0][c] - colour[1][c];
            EXPECT_EQ(scene.materialTable[1][static_cast<std::size_t>(c)], difference < 0 ? 0.0 : difference);
            if (difference < 0) ++clamped;
        }
    }
    // Without at least one clamped channel across data numbers 1 to 40, the negative branch would
    // go untested.
    EXPECT_GT(clamped, 0) << "no data number exercised the clamp";
}

TEST(BuildScene, ValuesStayInTheirRanges) {
    for (float dataNumber : {1.0f, 2.0f, 3.0f, 4711.0f, 65535.0f, 999998.0f}) {
        // Fifty objects give many rows of both kinds and many material rows for each data number.
        const Scene scene = BuildFor(With([](SceneParameters& p) { p.objectCount = 50; }), dataNumber);
        SCOPED_TRACE("data number " + TextOfNumber(dataNumber));
        for (int k = 1; k <= 50; ++k) {
            const auto& o = scene.objectTable[static_cast<std::size_t>(k)];
            for (int axis = 0; axis < 3; ++axis) {
                // Under the default spreads, every centre coordinate lies in [-15, 15).
                EXPECT_GE(o[static_cast<std::size_t>(Column::CentreX + axis)], -15);
                EXPECT_LT(o[static_cast<std::size_t>(Column::CentreX + axis)], 15);
            }
            const bool ellipsoid = o[Column::Kind] == ObjectKind::Ellipsoid;
            EXPECT_TRUE(ellipsoid || o[Column::Kind] == ObjectKind::Box) << o[Column::Kind];
            // Ellipsoid sizes start at 0.02 and box sizes at 0.2, and each stays below 16 times
            // its start.
            const double low = ellipsoid ? 0.02 : 0.2;
            for (int axis = 0; axis < 3; ++axis) {
                const double size = o[static_cast<std::size_t>(Column::SizeX + axis)];
                // The floor is relaxed by a relative 1e-12, so a size a rounding step below its
                // start still passes.
                EXPECT_GE(size, low * (1 - 1e-12)) << "object " << k;
                EXPECT_LT(size, low * 16) << "object " << k;
            }
            // Object k always uses material row k.
            EXPECT_EQ(o[Column::Material], k);
        }
        // Starts at row 2 because rows 0 and 1 hold the ground's checker colours, and row 1 may be
        // clamped down to 0.
        for (int m = 2; m <= 50; ++m) {
            const auto& row = scene.materialTable[static_cast<std::size_t>(m)];
            for (int c : {Material::Red, Material::Green, Material::Blue}) {
                EXPECT_GE(row[static_cast<std::size_t>(c)], 0.5);
                EXPECT_LT(row[static_cast<std::size_t>(c)], 1.5);
            }
            // Default levels: ambient 5, diffuse 6, mirror 3, highlight 5.
            const std::pair<int, double> limits[] = {
                {Material::Ambient, 0.51}, {Material::Diffuse, 0.61}, {Material::Mirror, 0.31}, {Material::Highlight, 0.51}};
            // Each coefficient lies in [0.01, level / 10 + 0.01), which for ambient level 5 is
            // [0.01, 0.51).
            for (auto [c, limit] : limits) {
                EXPECT_GE(row[static_cast<std::size_t>(c)], 0.01);
                EXPECT_LT(row[static_cast<std::size_t>(c)], limit);
            }
        }
    }
}

TEST(BuildScene, ZeroSpreadPutsEveryCentreAtZero) {
    // The chained assignment sets all three spreads to zero.
    const SceneParameters zero = With([](SceneParameters& p) { p.spreadX = p.spreadY = p.spreadZ = 0; });
    const Scene flat = BuildFor(zero, 4711);
    // The same data number at default spreads is the reference for every column except the centre.
    const Scene spread = BuildFor(SceneParameters(), 4711);
    for (int k = 1; k <= flat.objects; ++k) {
        const auto& row = flat.objectTable[static_cast<std::size_t>(k)];
        EXPECT_EQ(row[Column::CentreX], 0) << "object " << k;
        EXPECT_EQ(row[Column::CentreY], 0) << "object " << k;
        EXPECT_EQ(row[Column::CentreZ], 0) << "object " << k;
        // The centre draws still happen: sizes and kinds are those of the spread scene.
        for (int c = Column::SizeX; c <= Column::Material; ++c)
            EXPECT_EQ(row[static_cast<std::size_t>(c)],
                      spread.objectTable[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]);
    }
}

TEST(BuildScene, SharpnessLevelSetsTheRangeOfSquarings) {
    // The comma operator sets sharpness and objectCount in one expression.
    const Scene none = BuildFor(With([](SceneParameters& p) { p.sharpness = 0, p.objectCount = 50; }), 4711);
    // At level 0 the two ground rows keep sharpness 1, while every object row gets 0.
    EXPECT_EQ(none.materialTable[0][Material::Sharpness], 1);
    EXPECT_EQ(none.materialTable[1][Material::Sharpness], 1);
    for (int m = 2; m <= 50; ++m) EXPECT_EQ(none.materialTable[static_cast<std::size_t>(m)][Material::Sharpness], 0);

    const Scene most = BuildFor(With([](SceneParameters& p) { p.sharpness = 9, p.objectCount = 50; }), 4711);
    for (int m = 0; m <= 50; ++m) {
        const double sharpness = most.materialTable[static_cast<std::size_t>(m)][Material::Sharpness];
        // At level 9 each sharpness is a whole number, 1 to 9 in the ground rows and 0 to 8 in the
        // object rows.
        EXPECT_EQ(sharpness, std::floor(sharpness));
        EXPECT_GE(sharpness, m < 2 ? 1 : 0) << "row " << m;
        EXPECT_LE(sharpness, m < 2 ? 9 : 8) << "row " << m;
    }
}

TEST(BuildScene, CoefficientLevelZeroGivesTheFloorValues) {
    const Scene scene = BuildFor(With([](SceneParameters& p) {
                                     p.ambient = p.diffuse = p.mirror = p.highlight = 0;
                                 }),
                                 4711);
    // Level 0 pins every coefficient to 0.1 in ground rows 0 and 1 and to 0.01 in each object row.
    for (int m = 0; m <= scene.objects; ++m)
        for (int c = Material::Ambient; c <= Material::Highlight; ++c)
            EXPECT_EQ(scene.materialTable[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)],
                      m < 2 ? 0.1 : 0.01)
                << "row " << m << " column " << c;
    // The draws still happen: the geometry is that of the default levels.
    EXPECT_EQ(scene.objectTable, BuildFor(SceneParameters(), 4711).objectTable);
}

TEST(BuildScene, ColourLevelZeroShiftsTheDrawsOtherLevelsDoNot) {
    const Scene five = BuildFor(SceneParameters(), 4711);
    // Level 7 only rescales red: the geometry and green stay the same, while red in row 2 changes.
    const Scene seven = BuildFor(With([](SceneParameters& p) { p.red = 7; }), 4711);
    const Scene zero = BuildFor(With([](SceneParameters& p) { p.red = 0, p.redOn = false; }), 4711);

    EXPECT_EQ(seven.objectTable, five.objectTable);
    EXPECT_NE(seven.materialTable[2][Material::Red], five.materialTable[2][Material::Red]);
    EXPECT_EQ(seven.materialTable[2][Material::Green], five.materialTable[2][Material::Green]);

    // Red level 0 with redOn cleared shifts the draws that follow, so even the geometry differs
    // from the default scene.
    EXPECT_NE(zero.objectTable, five.objectTable);
    // With red off, red is pinned to 0.1 both in the first ground row and in an object row.
    EXPECT_EQ(zero.materialTable[0][Material::Red], 0.1);
    EXPECT_EQ(zero.materialTable[2][Material::Red], 0.1);
    // Row 1 is row 0 minus its own 0.1.
    EXPECT_EQ(zero.materialTable[1][Material::Red], 0.0);
}

TEST(BuildScene, SameReseedGivesIdenticalTables) {
    // One source is reseeded twice, so the second reseed must forget everything the first build
    // drew.
    RandomSource random;
    Scene first;
    Scene second;
    random.NextRandom(-4711.0f);
    BuildScene(SceneParameters(), random, first);
    random.NextRandom(-4711.0f);
    BuildScene(SceneParameters(), random, second);
    EXPECT_EQ(first.objectTable, second.objectTable);
    EXPECT_EQ(first.materialTable, second.materialTable);
    EXPECT_EQ(first.objects, second.objects);
}

TEST(BuildScene, TwoObjectsWriteRowsUpToTwoAndLeaveTheRest) {
    // A sentinel that no build writes, so any cell still holding it was left alone.
    constexpr double untouched = 12345.0;
    Scene scene;
    for (auto& row : scene.objectTable) row.fill(untouched);
    for (auto& row : scene.materialTable) row.fill(untouched);
    RandomSource random;
    random.NextRandom(-4711.0f);
    BuildScene(With([](SceneParameters& p) { p.objectCount = 2; }), random, scene);

    EXPECT_EQ(scene.objects, 2);
    EXPECT_EQ(scene.materials, 2);
    // Rows 0, 1 and 2, the ground and both objects, must be written in both tables.
    for (int row = 0; row <= 2; ++row) {
        for (double v : scene.objectTable[static_cast<std::size_t>(row)]) EXPECT_NE(v, untouched) << row;
        for (double v : scene.materialTable[static_cast<std::size_t>(row)]) EXPECT_NE(v, untouched) << row;
    }
    // Row 3, just past the count, keeps the sentinel in both tables.
    for (double v : scene.objectTable[3]) EXPECT_EQ(v, untouched);
    for (double v : scene.materialTable[3]) EXPECT_EQ(v, untouched);
    // Object 1 shares material row 1 with the ground's second checker colour.
    EXPECT_EQ(scene.objectTable[1][Column::Material], 1);
    EXPECT_EQ(scene.objectTable[2][Column::Material], 2);
}

TEST(BuildScene, RefusesAnObjectCountTheTablesCannotHold) {
    auto build = [](std::int16_t count) {
        // The source is left unseeded; these cases check only whether the build accepts the count.
        RandomSource random;
        Scene scene;
        BuildScene(With([count](SceneParameters& p) { p.objectCount = count; }), random, scene);
    };
    EXPECT_NO_THROW(build(99));  // writes row 99, the last one
    // 100 would need a row past the last one, and 0 leaves no object, so both throw Failure.
    EXPECT_THROW(build(100), Failure);
    EXPECT_THROW(build(0), Failure);
}

}  // namespace
}  // namespace tessaro
