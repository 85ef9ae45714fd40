// A pixel's light split into its terms: what its ambient, diffuse and
// highlight light add up to, what its reflections add, and what its primary
// ray met. Traced through the same steps as the picture (trace_steps.h),
// with an observer that adds each term up; nothing is allocated.
#pragma once

#include <array>
#include <cstdint>

#include "scene/scene_tables.h"
#include "scene/vec3.h"
#include "scene/view.h"

namespace tessaro {

// What the shadow test decided at the primary ray's hit.
enum class ShadowState : std::uint8_t {
    NothingHit,  // the primary ray met nothing
    Lit,         // nothing between the point and the light
    Shadowed,    // an object between the point and the light
    TurnedAway,  // neither diffuse light nor highlight to block: not tested
};

struct PixelTerms {
    // Each channel's sum of one term over every pass, weighted as the
    // picture weights it: Ambient·C·w, Diffuse·diff·C·w, Highlight·s·w
    // (after the shadow test).
    std::array<double, 3> ambient{}, diffuse{}, highlight{};
    // What the reflected rays add, all terms together.
    std::array<double, 3> reflection{};
    ShadowState shadow = ShadowState::NothingHit;
    // Of the primary ray's hit; object -1 when it met nothing.
    int object = -1;
    double distance = 0;
    Vec3 normal;
};

// The terms of the point (x, y) of a W x H picture.
PixelTerms TraceTerms(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, double x, double y,
                      int width, int height);

}  // namespace tessaro
