#include "scene/view.h"

#include <cstdint>

#include "scene/conversions.h"

namespace tessaro {

std::ostream& operator<<(std::ostream& out, const ViewBasis& view) {
    return out << "ViewBasis{eye=" << view.eye << ", right=" << view.right << ", up=" << view.up
               << ", back=" << view.back << ", light=" << view.light << ", screenScale=" << view.screenScale
               << '}';
}

ViewBasis SetUpView(const ViewParameters& parameters, float clientWidth, const RenderSettings& renderSettings) {
    const Vec3 eye = parameters.eye;
    const Vec3 target{0, 0, 0};
    const Vec3 light{-8, 9, -3};

    // The width enters the scale, so the field of view hardly depends on the
    // window size; zoom + 6 runs from 2 to 8 over the offered zoom levels.
    const auto zoomFactor = static_cast<std::int16_t>(renderSettings.zoom + 6);
    const double screenScale =
        static_cast<double>(clientWidth / 256.0f) * ((renderSettings.sizeCode / 100.0) * zoomFactor);

    ViewBasis view;
    view.eye = eye;
    Vec3 back = (eye - target) / Length(eye - target);
    // World Y with its part along Back removed.
    const Vec3 up{-back.x * back.y, 1 - back.y * back.y, -back.z * back.y};
    view.farDistance = 1000.0;
    view.hitEpsilon = 0.001;
    view.checkerSize = 4.0;
    // Right comes from the not yet normalised Up; normalising it afterwards
    // gives the same direction.
    const Vec3 right = Cross(up, back);
    view.screenScale = screenScale;

    view.right = Normalize(right);
    view.up = Normalize(up);
    view.back = Normalize(back);  // already unit; kept for the same rounding
    view.light = Normalize(light);
    return view;
}

}  // namespace tessaro
