// A recipe's picture drawn at once, away from any window: what the library
// re-makes and what tessaro-render draws again from a file. With a term
// named, the term's picture is drawn instead (component_picture.h).
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "program/recipe.h"
#include "render/image.h"
#include "render/picture_file.h"

namespace tessaro {

struct RecipePicture {
    Image image;
    // How to read a term's colours (ComponentPicture::texts); empty for the
    // picture itself.
    std::vector<PictureText> mappingTexts;
};

// Draws the recipe's picture on `threads` threads (< 1: DefaultThreadCount());
// `progress(done, total)` is called after each row of blocks, on the
// tracing threads but one call at a time. Nothing comes back when `stop` was
// requested before the end. The picture is, byte for byte, the one the
// render job draws from the same recipe. Throws Failure when the recipe makes
// no scene.
std::optional<RecipePicture> DrawRecipe(const Recipe& recipe, int threads, std::stop_token stop,
                                        const std::function<void(int done, int total)>& progress = {});

}  // namespace tessaro
