// From a recipe to what the tracer draws its picture from: the render
// settings, the view and the scene, made in the steps of the start command.
// The desktop program takes the steps one at a time, each guarded, between
// its window's own; the renderer, the library's recorder and re-making take
// them together.
#pragma once

#include "program/recipe.h"
#include "scene/build_scene.h"
#include "scene/random_source.h"
#include "scene/scene_tables.h"
#include "scene/view.h"

namespace tessaro {

// The quality step, size code and zoom of the lists.
RenderSettings RenderSettingsOf(const Recipe& recipe);
// The eye of the eye lists.
ViewParameters ViewParametersOf(const Recipe& recipe);
// The numbers the scene is built from: object count, spreads, colour levels
// and the lighting levels.
SceneParameters SceneParametersOf(const Recipe& recipe);

// Reseeds the random source as the recipe says: from the data number as
// typed (ReseedFromDataNumber, which leaves the source as it is for a
// number that reads as zero), then, for a later picture of a series, from
// its seed.
void ReseedFor(const Recipe& recipe, RandomSource& random);

// The view of the recipe's eye for a picture `width` pixels wide.
ViewBasis ViewOf(const Recipe& recipe, int width, const RenderSettings& renderSettings);

struct PictureSetup {
    RenderSettings renderSettings;
    ViewBasis view;
    Scene scene;
};

// Everything together, from a fresh random source, as the start command of a
// freshly loaded window makes it: the same recipe always gives the same
// setup. Throws Failure when the lists make no scene.
PictureSetup SetUpPicture(const Recipe& recipe);

}  // namespace tessaro
