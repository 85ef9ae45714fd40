// A recipe as the texts of a PNG file, and those texts read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/recipe.h"
#include "render/picture_file.h"

namespace tessaro {

// The keyword of the text naming the program that wrote a PNG.
inline constexpr std::string_view SoftwareKeyword = "Software";

// The recipe's texts, each keyword the name of the tessaro-render option that
// sets it: "data"; one text per list keyword with the value its option takes
// ("quality" "8", "spread" "30,30,30", ...); "ground", "ellipsoids" and
// "boxes", each "on" or "off"; "window" (WIDTHxHEIGHT); "samples" when above
// 1; "seed" for a scene drawn from one; and ComponentKeyword for a term
// drawn alone. The program's own "Software" text is the caller's. Throws
// Failure for a recipe that no file can keep as it is (RecipeProblem).
std::vector<PictureText> RecipeTexts(const Recipe& recipe);

// The recipe those texts hold, read strictly: throws Failure naming the
// first setting that is missing or that holds what no writer writes ("it has
// no eye setting", "quality: 3 is not offered", "seed: 0xZZ is not a seed"),
// and a recipe that cannot make its picture again (RecipeProblem). Other
// keywords are passed over.
Recipe RecipeOfTexts(const std::vector<PictureText>& texts);

// The text of `keyword`; null when there is none.
const std::string* FindText(const std::vector<PictureText>& texts, std::string_view keyword);

}  // namespace tessaro
