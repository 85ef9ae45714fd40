// Fuzzes the one reader of recipe files (a PNG's texts, a scene dump): the
// input is the file. Nothing may crash; a recipe it accepts can make its
// picture again, and its options (what --from puts in front of the command
// line) parse back to the very recipe.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "program/command_line.h"
#include "program/recipe_file.h"
#include "require.h"
#include "scene/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessaro;
    Recipe recipe;
    try {
        recipe = RecipeOfFile(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Failure&) {
        return 0;
    }
    Require(RecipeProblem(recipe).empty(), "an accepted recipe can make its picture");
    const std::vector<std::string> args = RecipeArguments(recipe);
    for (const std::string& arg : args)
        Require(arg.starts_with("--") && (arg.find('=') != std::string::npos || arg.starts_with("--no-")),
                "every setting is an option");
    const ParsedOptions parsed = ParseOptions(args);
    Require(parsed.error.empty(), "the recipe's options parse");
    Require(parsed.options.recipe == recipe, "the recipe's options give the recipe back");
    Require(parsed.options.dataGiven && parsed.options.fromPath.empty() && !parsed.options.dataRange,
            "the recipe draws one picture of its own");
    return 0;
}
