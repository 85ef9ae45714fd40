// The camera frame the tracer reads for every pixel, and SetUpView, which
// builds it from the eye lists, the render window's width and the settings.
#pragma once

#include <ostream>

#include "scene/scene_tables.h"
#include "scene/vec3.h"

namespace tessaro {

// The view (ViewBasis) together with the three tracing constants that
// SetUpView writes beside it. All zero until the first SetUpView.
struct ViewBasis {
    Vec3 eye;
    Vec3 right;  // unit; pixel columns grow along it
    Vec3 up;     // unit; pixel rows grow against it
    Vec3 back;   // unit, from the target toward the eye
    Vec3 light;  // unit, from a surface toward the light
    double screenScale = 0;  // distance of the image plane, in units of 99 pixels

    double farDistance = 0;  // no-hit distance and shadow range: 1000
    double hitEpsilon = 0;   // a hit counts only beyond this: 0.001
    double checkerSize = 0;  // edge of a ground checker cell: 4

    friend bool operator==(const ViewBasis&, const ViewBasis&) = default;
};

std::ostream& operator<<(std::ostream& out, const ViewBasis& view);

// The numbers a view is built from; the default eye is that of a freshly
// loaded parameter window.
struct ViewParameters {
    Vec3 eye{20, 40, 20};

    friend bool operator==(const ViewParameters&, const ViewParameters&) = default;
};

// Builds the view: the eye from the parameters, the target at the origin, the
// light from (-8, 9, -3). clientWidth is the render window's client width in
// pixels; sizeCode and zoom come from the last start, save or new-number
// command.
ViewBasis SetUpView(const ViewParameters& parameters, float clientWidth, const RenderSettings& renderSettings);

}  // namespace tessaro
