// --from: a recipe read back and the command line parsed again behind it.
#include "from_option.h"

#include "library/library.h"
#include "library_commands.h"
#include "program/command_line.h"
#include "program/recipe_file.h"
#include "run_failures.h"
#include "scene/random_source.h"

namespace tessaro {

Recipe RecipeOfFrom(const std::string& from, const std::string& libraryPath) {
    try {
        if (from.starts_with(LibraryPrefix)) return LibraryEntryRecipe(libraryPath, from.substr(LibraryPrefix.size()));
        return ReadRecipeFile(from, FileKinds::AnyStream);
    } catch (const LibraryFailure& failure) {
        throw LibraryFailure("--from " + from + ": " + failure.what());
    } catch (const Failure& failure) {
        throw UsageFailure("--from " + from + ": " + failure.what());
    }
}

void PrependFrom(const std::vector<std::string>& args, const std::string& libraryPath, ParsedOptions& parsed) {
    const Options& typed = parsed.options;
    const std::string from = typed.fromPath;
    const Recipe recipe = RecipeOfFrom(from, libraryPath);
    std::vector<std::string> combined = RecipeArguments(recipe);
    if (const ParsedOptions alone = ParseOptions(combined); !alone.error.empty())
        throw UsageFailure("--from " + from +
                           ": a setting in the file is not one tessaro-render takes: " + alone.error);
    // Said here, where it is known that the setting came from the file and
    // not from an option the user typed, which the user could leave out.
    if (recipe.seed && typed.dataRange && !typed.recipe.seed)
        throw UsageFailure("--from " + from + ": the picture was drawn from seed " + SeedText(*recipe.seed) +
                           ", which --data-range would repeat; leave one of them out");
    if (recipe.samples > 1 && typed.recipe.component && !Given(typed, "samples"))
        throw UsageFailure("--from " + from + ": the picture was drawn with --samples " +
                           std::to_string(recipe.samples) + ", which --component does not take; give --samples 1 too");
    combined.insert(combined.end(), args.begin(), args.end());
    ParsedOptions again = ParseOptions(combined);
    // The typed options went together: what does not go with them is the file's.
    if (!again.error.empty()) throw UsageFailure("--from " + from + ": " + again.error);
    parsed = std::move(again);
}

}  // namespace tessaro
