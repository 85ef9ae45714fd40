// A recipe through every form it takes and back: the PNG's texts, the scene
// dump, tessaro-render's options, the shell command line that names them,
// and the library's row. Random recipes, with data numbers a shell, a
// terminal or a file format could trip over; each comes back equal, or, for
// what no file can keep, is refused by every reader alike. The seed of a
// failing recipe is printed; TESSARO_FIRST_SEED=N tries others.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/library.h"
#include "library/library_rows.h"
#include "options.h"
#include "program/command_line.h"
#include "program/picture_setup.h"
#include "program/recipe_file.h"
#include "program/recipe_texts.h"
#include "render/picture_file.h"
#include "support/save_fixture.h"
#include "support/shell_words.h"
#include "support/test_random.h"
#include "tracer/tracer.h"

namespace tessaro::test {
namespace {

// Pieces a data number is made of: harmless, shell-active, terminal-active,
// multi-byte, and (last) bytes that are not UTF-8.
const std::string_view Pieces[] = {
    "4711", "-5",       "0.25", " ",  "",       "'",        "\"",       "$(touch x)",
    "`id`", "\\",       "\n",   "\r", "\t",     "\x1B[2J",  ";|&",      "*?[",
    "~",    "#",        "!",    "%",  "データ", "ﾃﾞｽｸﾄｯﾌﾟ", "\xC2\x85", "\xF0\x9F\x8E\xA8",
    "\xFF", "\xE3\x81",
};
constexpr std::size_t UnreadablePieces = 2;

Recipe RandomRecipe(TestRandom& random, bool utf8) {
    Recipe recipe;
    for (int list = 0; list < ListCount; ++list)
        recipe.choices[static_cast<std::size_t>(list)] = random.Below(static_cast<int>(ListValues(list).size()));
    const int pieces = random.Below(5);
    const int readable = static_cast<int>(std::size(Pieces) - UnreadablePieces);
    for (int i = 0; i < pieces; ++i) recipe.dataNumber += Pieces[random.Below(readable)];
    if (!utf8) recipe.dataNumber += Pieces[readable + random.Below(static_cast<int>(UnreadablePieces))];
    if (random.Below(3) == 0)
        recipe.seed = std::uint64_t{static_cast<std::uint32_t>(random.Below(1 << 30))} << 34 | random.Below(1 << 30);
    recipe.switches = {random.Below(4) != 0, random.Below(4) != 0, random.Below(4) != 0};
    // Mostly small pictures, now and then the largest sides.
    auto side = [&random] { return random.Below(8) == 0 ? MaxPictureSide - random.Below(3) : 1 + random.Below(2000); };
    recipe.window = {side(), side()};
    if (random.Below(4) == 0) recipe.component = Components[static_cast<std::size_t>(random.Below(8))];
    else recipe.samples = 1 + random.Below(MaxSamples);
    return recipe;
}

std::string PngOf(const Recipe& recipe) {
    std::vector<PictureText> texts{{std::string(SoftwareKeyword), "tessaro-render 1.0.0"}};
    for (PictureText& t : RecipeTexts(recipe)) texts.push_back(std::move(t));
    const std::vector<std::uint8_t> png = EncodePng(Image(1, 1), texts);
    return std::string(png.begin(), png.end());
}

std::string DumpOf(const Recipe& recipe) {
    const PictureSetup setup = SetUpPicture(recipe);
    return RecipeDumpJson(recipe, setup.renderSettings, setup.scene, setup.view);
}

// What the renderer makes of the options: the recipe, or its message.
std::variant<Recipe, std::string> Parsed(const std::vector<std::string>& args) {
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) return parsed.error;
    return parsed.options.recipe;
}

unsigned FirstSeed() {
    const char* text = std::getenv("TESSARO_FIRST_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 1u;
}

class RecipeForms : public SaveTest {};

TEST_F(RecipeForms, EveryFormGivesTheRecipeBack) {
    Library library(Path("library.sqlite3"), Library::Access::Write);
    const unsigned first = FirstSeed();
    for (unsigned seed = first; seed < first + 200; ++seed) {
        TestRandom random(seed);
        const Recipe recipe = RandomRecipe(random, true);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + testing::PrintToString(recipe));
        ASSERT_EQ(RecipeProblem(recipe), "");

        EXPECT_EQ(RecipeOfFile(PngOf(recipe)), recipe);
        EXPECT_EQ(RecipeOfFile(DumpOf(recipe)), recipe);
        const std::vector<std::string> args = RecipeArguments(recipe);
        EXPECT_EQ(Parsed(args), (std::variant<Recipe, std::string>(recipe)));
        const std::string line = ShellLine(args);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(ShellWordsOf(line), args);

        // The library keeps the desktop program's pictures: one trace a
        // pixel, no term alone.
        if (recipe.samples != 1 || recipe.component) continue;
        std::string problem;
        EXPECT_EQ(RecipeOfRow(RowOfRecipe(recipe), StoredLists::Codes, problem), recipe);
        EXPECT_EQ(problem, "");
        LibraryEntry entry;
        entry.recipe = recipe;
        const std::optional<LibraryEntry> back = library.Find(library.Record(entry));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->recipe, recipe);
        EXPECT_EQ(back->unreadable, "");
    }
}

// A data number with bytes that are not UTF-8: no text chunk or JSON string
// keeps it as it is, so no file may be written with another number in its
// place. The options refuse it, the writers of PNG texts and dumps refuse
// it, and a row holding it says it cannot be made again.
TEST_F(RecipeForms, WhatNoFileCanKeepIsRefusedEverywhere) {
    const unsigned first = FirstSeed();
    for (unsigned seed = first; seed < first + 50; ++seed) {
        TestRandom random(seed);
        Recipe recipe = RandomRecipe(random, false);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + testing::PrintToString(recipe));
        const std::string problem = RecipeProblem(recipe);
        ASSERT_NE(problem, "");
        EXPECT_EQ(Parsed(RecipeArguments(recipe)), (std::variant<Recipe, std::string>("--" + problem)));
        EXPECT_THROW(PngOf(recipe), Failure);
        EXPECT_THROW(DumpOf(recipe), Failure);
        recipe.samples = 1;
        recipe.component.reset();
        std::string rowProblem;
        RecipeOfRow(RowOfRecipe(recipe), StoredLists::Codes, rowProblem);
        EXPECT_EQ(rowProblem, problem);
    }
}

}  // namespace
}  // namespace tessaro::test
