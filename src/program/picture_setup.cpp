/*
 * Turns a recipe's list values into the three inputs of the tracer: render settings, view and
 * scene parameters. SetUpPicture chains these with a random source of its own, so that its result
 * depends only on the recipe. The desktop program calls the same pieces one at a time.
 */
#include "program/picture_setup.h"

#include "scene/conversions.h"
#include "scene/data_number.h"

namespace tessaro {

RenderSettings RenderSettingsOf(const Recipe& recipe) {
    // Quality and zoom are rounded to whole numbers; the size value is passed on as it is.
    return {RoundToInt16(recipe.Value(List::Quality)), recipe.Value(List::Size),
            RoundToInt16(recipe.Value(List::Zoom))};
}

ViewParameters ViewParametersOf(const Recipe& recipe) {
    return {Vec3{recipe.Value(List::EyeX), recipe.Value(List::EyeY), recipe.Value(List::EyeZ)}};
}

SceneParameters SceneParametersOf(const Recipe& recipe) {
    SceneParameters p;
    p.objectCount = RoundToInt16(recipe.Value(List::ObjectCount));
    p.spreadX = recipe.Value(List::SpreadX);
    p.spreadY = recipe.Value(List::SpreadY);
    p.spreadZ = recipe.Value(List::SpreadZ);
    p.red = recipe.Value(List::Red);
    p.green = recipe.Value(List::Green);
    p.blue = recipe.Value(List::Blue);
    // A colour channel is switched on whenever its level is not zero.
    p.redOn = p.red != 0;
    p.greenOn = p.green != 0;
    p.blueOn = p.blue != 0;
    p.ambient = recipe.Value(List::Ambient);
    p.diffuse = recipe.Value(List::Diffuse);
    p.mirror = recipe.Value(List::Mirror);
    p.highlight = recipe.Value(List::Highlight);
    p.sharpness = recipe.Value(List::Sharpness);
    return p;
}

void ReseedFor(const Recipe& recipe, RandomSource& random) {
    // The data number always reseeds first; a series seed, when present, reseeds again, so the
    // seed decides the scene while the data number stays in the recipe.
    ReseedFromDataNumber(random, recipe.dataNumber);
    if (recipe.seed) random.ReseedFromSeed(*recipe.seed);
}

ViewBasis ViewOf(const Recipe& recipe, int width, const RenderSettings& renderSettings) {
    return SetUpView(ViewParametersOf(recipe), static_cast<float>(width), renderSettings);
}

PictureSetup SetUpPicture(const Recipe& recipe) {
    PictureSetup setup;
    // A local source leaves the program's own random state untouched, and it is why the same
    // recipe always gives the same setup.
    RandomSource random;
    ReseedFor(recipe, random);
    setup.renderSettings = RenderSettingsOf(recipe);
    // The width comes from the recipe's window, not from a live window, so the view matches the
    // size the picture was drawn at.
    setup.view = ViewOf(recipe, recipe.window.width, setup.renderSettings);
    BuildScene(SceneParametersOf(recipe), random, setup.scene);
    return setup;
}

}  // namespace tessaro
