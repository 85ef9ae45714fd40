#include "scene/build_scene.h"

#include <cmath>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

// Surface colour and coefficients of one material row. A zero colour level
// leaves the channel at 0.1 and draws nothing for it.
void DrawMaterial(const SceneParameters& l, RandomSource& random, double floorValue, std::array<double, 8>& row) {
    auto r = [&random] { return static_cast<double>(random.NextRandom(1)); };
    row[Material::Red] = row[Material::Green] = row[Material::Blue] = 0.1;
    if (l.redOn) row[Material::Red] = l.red / 10 + r();
    if (l.greenOn) row[Material::Green] = l.green / 10 + r();
    if (l.blueOn) row[Material::Blue] = l.blue / 10 + r();
    row[Material::Ambient] = (l.ambient / 10) * r() + floorValue;
    row[Material::Diffuse] = (l.diffuse / 10) * r() + floorValue;
    row[Material::Mirror] = (l.mirror / 10) * r() + floorValue;
    row[Material::Highlight] = (l.highlight / 10) * r() + floorValue;
}

}  // namespace

void BuildScene(const SceneParameters& parameters, RandomSource& random, Scene& scene) {
    auto r = [&random] { return static_cast<double>(random.NextRandom(1)); };

    const std::int16_t n = parameters.objectCount;
    // Rows 0..N are written; the tables hold rows 0..99.
    if (n < 1 || n >= TableRows) throw Failure("object count out of range: " + TextOfNumber(n));
    const double spreadX = parameters.spreadX;
    const double spreadY = parameters.spreadY;
    const double spreadZ = parameters.spreadZ;
    const SceneParameters& levels = parameters;
    scene.objects = n;
    scene.materials = n;
    ++scene.revision;

    // The ground: a 40 x 2 x 40 slab whose top face lies at y = -1.
    scene.objectTable[0] = {0, -2, 0, 20, 1, 20, ObjectKind::Box, CheckeredMaterial};

    // The two checker materials; the first draw of each is thrown away.
    for (int m = 0; m <= 1; ++m) {
        auto& row = scene.materialTable[static_cast<std::size_t>(m)];
        r();
        DrawMaterial(levels, random, 0.1, row);
        row[Material::Sharpness] = std::floor(r() * levels.sharpness) + 1;
    }
    // The second checker colour is the first minus the second, never negative.
    constexpr std::size_t colours[] = {Material::Red, Material::Green, Material::Blue};
    for (std::size_t c : colours) {
        const double difference = scene.materialTable[0][c] - scene.materialTable[1][c];
        scene.materialTable[1][c] = difference < 0 ? 0.0 : difference;
    }

    for (int k = 1; k <= n; ++k) {
        auto& row = scene.objectTable[static_cast<std::size_t>(k)];
        row[Column::CentreX] = r() * spreadX - spreadX / 2;
        row[Column::CentreY] = r() * spreadY - spreadY / 2;
        row[Column::CentreZ] = r() * spreadZ - spreadZ / 2;
        const int shape = RoundToInt16(r() * 10);
        if (shape > 5) {
            // Three independent sizes: a cuboid or an ellipsoid with unequal axes.
            row[Column::SizeX] = r() * 3 + 0.2;
            row[Column::SizeY] = r() * 3 + 0.2;
            row[Column::SizeZ] = r() * 3 + 0.2;
        } else {
            // Three draws as well, each overwriting all three sizes: a cube or a sphere.
            for (int draw = 0; draw < 3; ++draw) {
                row[Column::SizeX] = r() * 3 + 0.2;
                row[Column::SizeY] = row[Column::SizeX];
                row[Column::SizeZ] = row[Column::SizeX];
            }
        }
        if (std::floor(r() * 10) > 3) {
            // Ellipsoid: the sizes become the coefficients 1 / semi-axis².
            row[Column::Kind] = ObjectKind::Ellipsoid;
            row[Column::SizeX] *= 0.1;
            row[Column::SizeY] *= 0.1;
            row[Column::SizeZ] *= 0.1;
        } else {
            row[Column::Kind] = ObjectKind::Box;
        }
        row[Column::Material] = k;
    }

    for (int m = 2; m <= n; ++m) {
        auto& row = scene.materialTable[static_cast<std::size_t>(m)];
        DrawMaterial(levels, random, 0.01, row);
        row[Material::Sharpness] = std::floor(r() * levels.sharpness);
    }
}

}  // namespace tessaro
