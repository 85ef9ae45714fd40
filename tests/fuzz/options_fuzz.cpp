// Fuzzes the command line of tessaro-render: the input, split at NUL bytes,
// is the argument list. Nothing may crash, and a command line that parses
// must describe a picture that can be drawn, whose recipe its options (what
// the series, the library and --from write) give back.
#include <cstdint>
#include <string>
#include <vector>

#include "option_table.h"
#include "options.h"
#include "program/command_line.h"
#include "program/picture_setup.h"
#include "require.h"
#include "tracer/tracer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessaro;
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();

    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) return 0;
    Options options = parsed.options;
    if (options.help || options.version || options.libraryList) return 0;
    // tessaro-render picks a data number before it names the picture when
    // neither --data nor --seed gives the scene.
    if (!options.dataGiven && !options.recipe.seed) options.recipe.dataNumber = "798820";
    const Recipe& recipe = options.recipe;
    const PixelSize picture = recipe.window;
    Require(picture.width >= 1 && picture.height >= 1 && picture.width <= MaxPictureSide &&
                picture.height <= MaxPictureSide,
            "the picture has a size");
    Require(recipe.samples >= 1 && recipe.samples <= MaxSamples, "samples in range");
    Require(!recipe.component || recipe.samples == 1, "a term is drawn from one trace a pixel");
    Require(options.threads >= 0 && options.threads <= MaxThreads, "threads in range");
    Require(!OutputPath(options).empty(), "the picture goes somewhere");
    RenderSettingsOf(recipe);  // the lists read as numbers
    const ParsedOptions again = ParseOptions(RecipeArguments(recipe));
    Require(again.error.empty() && again.options.recipe == recipe, "the recipe's options give the recipe back");
    return 0;
}
