// Scene generation: the ground, N boxes and ellipsoids and their materials,
// drawn from the random source in a fixed order, so that a data number
// always yields the same scene.
#pragma once

#include <cstdint>

#include "scene/scene_tables.h"

namespace tessaro {

class RandomSource;

// The numbers a scene is built from. The defaults are those of a freshly
// loaded parameter window.
struct SceneParameters {
    std::int16_t objectCount = 15;  // N
    double spreadX = 30, spreadY = 30, spreadZ = 30;
    double red = 5, green = 5, blue = 5;  // colour levels 0..9
    // Whether a channel is drawn at all: its level is not zero.
    bool redOn = true, greenOn = true, blueOn = true;
    double ambient = 5, diffuse = 6, mirror = 3, highlight = 5;
    double sharpness = 7;

    friend bool operator==(const SceneParameters&, const SceneParameters&) = default;
};

// Writes object rows 0..N and material rows 0..N of `scene` and both counts;
// rows above N keep what they held. Throws Failure when the object count is
// outside 1..99 (the tables hold 100 rows).
void BuildScene(const SceneParameters& parameters, RandomSource& random, Scene& scene);

}  // namespace tessaro
