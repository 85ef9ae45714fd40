// Scene generation: the ground, N boxes and ellipsoids and their materials,
// drawn from the random source in a fixed order, so that a data number
// always yields the same scene.
#pragma once

#include "scene/scene_tables.h"

namespace tessaro {

struct Settings;
class RandomSource;

// Writes object rows 0..N and material rows 0..N of `scene` and both counts;
// rows above N keep what they held. Throws Failure when a colour level is not
// a number or the object count is outside 1..99 (the tables hold 100 rows).
void BuildScene(const Settings& settings, RandomSource& random, Scene& scene);

}  // namespace tessaro
