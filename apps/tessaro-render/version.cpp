// The renderer's version, given by the build, and the texts its PNGs carry.
#include "version.h"

#include "program/recipe_texts.h"

#ifndef TESSARO_VERSION
#error "TESSARO_VERSION must name the project version"
#endif

namespace tessaro {

std::string_view ProgramVersion() { return TESSARO_VERSION; }

std::vector<PictureText> PictureTextsOf(const Recipe& recipe, const std::vector<PictureText>& mapping) {
    std::vector<PictureText> texts{{std::string(SoftwareKeyword), std::string(ProgramName) + " " + TESSARO_VERSION}};
    for (PictureText& text : RecipeTexts(recipe)) texts.push_back(std::move(text));
    texts.insert(texts.end(), mapping.begin(), mapping.end());
    return texts;
}

}  // namespace tessaro
