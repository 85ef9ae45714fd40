// The renderer's name and version: what --version prints, what its messages
// start with and what its PNGs name as their writer.
#pragma once

#include <string_view>
#include <vector>

#include "program/recipe.h"
#include "render/picture_file.h"

namespace tessaro {

inline constexpr std::string_view ProgramName = "tessaro-render";

// "1.0.0".
std::string_view ProgramVersion();

// The texts of a PNG the renderer writes: "Software" naming the renderer and
// its version, the recipe's texts (RecipeTexts), then `mapping`, how to read
// the colours of a term drawn alone.
std::vector<PictureText> PictureTextsOf(const Recipe& recipe, const std::vector<PictureText>& mapping = {});

}  // namespace tessaro
