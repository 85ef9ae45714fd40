// Small hand-built scenes and views for the tracer tests.
#pragma once

#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/tracer.h"

namespace tessaro::test {

using Row = std::array<double, TableColumns>;

inline Row Box(Vec3 centre, Vec3 half, double material) {
    return {centre.x, centre.y, centre.z, half.x, half.y, half.z, ObjectKind::Box, material};
}

// coefficients: 1 / semi-axis² per axis.
inline Row Ellipsoid(Vec3 centre, Vec3 coefficients, double material) {
    return {centre.x,       centre.y,       centre.z, coefficients.x, coefficients.y,
            coefficients.z, ObjectKind::Ellipsoid, material};
}

struct Surface {
    Vec3 colour{1, 1, 1};
    double ambient = 0;
    double diffuse = 0;
    double mirror = 0;
    double highlight = 0;
    double sharpness = 0;
};

inline Row MaterialRow(const Surface& s) {
    return {s.colour.x, s.colour.y, s.colour.z, s.ambient, s.diffuse, s.mirror, s.highlight, s.sharpness};
}

// objects go to rows 0, 1, ...; materials to the rows given.
inline Scene MakeScene(std::initializer_list<Row> objects, std::initializer_list<std::pair<int, Surface>> materials) {
    Scene scene;
    int row = 0;
    for (const Row& object : objects) scene.objectTable[static_cast<std::size_t>(row++)] = object;
    scene.objects = static_cast<std::int16_t>(row);
    scene.materials = static_cast<std::int16_t>(row);
    for (const auto& [index, surface] : materials) scene.materialTable[static_cast<std::size_t>(index)] = MaterialRow(surface);
    return scene;
}

inline ViewBasis MakeView(Vec3 eye, Vec3 right, Vec3 up, Vec3 back, Vec3 light) {
    ViewBasis view;
    view.eye = eye;
    view.right = right;
    view.up = up;
    view.back = back;
    view.light = light;
    view.screenScale = 1;
    view.farDistance = 1000.0;
    view.hitEpsilon = 0.001;
    view.checkerSize = 4.0;
    return view;
}

// The centre ray of a 2 x 2 picture runs straight down, along -y.
inline ViewBasis LookingDown(Vec3 eye, Vec3 light) {
    return MakeView(eye, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, light);
}

// The centre ray of a 2 x 2 picture runs along -z.
inline ViewBasis LookingAlongMinusZ(Vec3 eye, Vec3 light) {
    return MakeView(eye, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, light);
}

inline Rgb CentrePixel(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches = {}) {
    return TracePixel(scene, view, switches, 1, 1, 2, 2);
}

// The plain tracer averaged, written out from the definition of sampling:
// n x n traces at px - 1/2 + (i + 1/2)/n, py - 1/2 + (j + 1/2)/n, each
// channel's sum divided by n² and rounded half to even. The reference for
// every sampled picture.
inline Rgb PlainTracerAveraged(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px,
                               int py, int width, int height, int n) {
    double red = 0, green = 0, blue = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = px - 0.5 + (i + 0.5) / n, y = py - 0.5 + (j + 0.5) / n;
            const Rgb c = TraceAt(scene, view, switches, x, y, width, height);
            red += c.red;
            green += c.green;
            blue += c.blue;
        }
    const double count = n * n;
    return {static_cast<std::int16_t>(std::nearbyint(red / count)),
            static_cast<std::int16_t>(std::nearbyint(green / count)),
            static_cast<std::int16_t>(std::nearbyint(blue / count))};
}

}  // namespace tessaro::test
