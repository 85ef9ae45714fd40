// The scene a picture is traced from: the object and material tables, the
// object count and the render settings that the commands copy from the lists.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "scene/vec3.h"

namespace tessaro {

constexpr int TableRows = 100;
constexpr int TableColumns = 8;
using TableRow = std::array<double, TableColumns>;
using Table = std::array<TableRow, TableRows>;

// Columns of the object table. Row 0 is always the ground.
namespace Column {
enum : int {
    CentreX,
    CentreY,
    CentreZ,
    // Box: half-extents. Ellipsoid: coefficients a, b, c of a x² + b y² + c z² = 1.
    SizeX,
    SizeY,
    SizeZ,
    Kind,      // 0 box, 1 ellipsoid
    Material,  // material row, or -1 for the checkerboard of rows 0 and 1
};
}  // namespace Column

namespace ObjectKind {
constexpr double Box = 0.0;
constexpr double Ellipsoid = 1.0;
}  // namespace ObjectKind

constexpr double CheckeredMaterial = -1.0;

// An object row's centre, and its size: a box's half-extents or an
// ellipsoid's coefficients.
inline Vec3 Centre(const TableRow& object) {
    return {object[Column::CentreX], object[Column::CentreY], object[Column::CentreZ]};
}
inline Vec3 Size(const TableRow& object) { return {object[Column::SizeX], object[Column::SizeY], object[Column::SizeZ]}; }

// Columns of the material table.
namespace Material {
enum : int {
    Red,
    Green,
    Blue,
    Ambient,
    Diffuse,
    Mirror,     // factor on the weight of the reflected ray; 0 ends reflection
    Highlight,
    Sharpness,  // how often the highlight cosine is squared
};
}  // namespace Material

struct Scene {
    Table objectTable{};
    Table materialTable{};
    // Rows 1..objects were generated; the tracer tests rows 0..objects-1.
    std::int16_t objects = 0;
    // The material pass wrote rows 2..materials.
    std::int16_t materials = 0;
    // Changed by every rebuild, so a copy can tell whether it is still current
    // without comparing the tables.
    std::uint64_t revision = 0;
};

// Copied from the lists by the start, save and new-number commands.
struct RenderSettings {
    std::int16_t qualityStep = 0;  // 1, 2, 4, 8, 16, 32
    double sizeCode = 0;           // 100, 99, 97, 95, 93, 90
    std::int16_t zoom = 0;         // 2 .. -4
    friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

// The object switches in the order the window shows them, Check2(0..2).
namespace ObjectSwitch {
enum : int { Ground = 0, Spheres = 1, Cubes = 2 };
}  // namespace ObjectSwitch

// Which kinds of object the tracer draws; read at every object test.
struct ObjectSwitches {
    bool ground = true;
    bool spheres = true;
    bool cubes = true;
    // The switch ObjectSwitch::Ground, Spheres or Cubes.
    bool& operator[](int which) {
        return which == ObjectSwitch::Ground ? ground : which == ObjectSwitch::Spheres ? spheres : cubes;
    }
    friend bool operator==(const ObjectSwitches&, const ObjectSwitches&) = default;
};

std::ostream& operator<<(std::ostream& out, const Scene& scene);
std::ostream& operator<<(std::ostream& out, const RenderSettings& settings);

}  // namespace tessaro
