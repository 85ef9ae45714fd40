// A term of the picture drawn alone from the recipe, away from the render
// job, as the desktop program's probe window draws it.
#include "component_mode.h"

#include <new>

#include "console.h"
#include "headless_program.h"
#include "memory_check.h"
#include "one_picture.h"
#include "program/picture_setup.h"
#include "program/recipe_file.h"
#include "program/recipe_picture.h"
#include "run_failures.h"
#include "version.h"

namespace tessaro {

namespace {

void DrawAndSaveComponent(Options& options, Console& console, Outputs& outputs) {
    const Recipe& recipe = options.recipe;
    // Nothing stops the drawing but a signal, which ends the process.
    const std::optional<RecipePicture> drawn =
        DrawRecipe(recipe, options.threads, {}, [&console](int done, int total) { console.Progress(done, total); });
    console.EndProgress();
    SavePicture(outputs, EncodePicture(drawn->image, options.format, PictureTextsOf(recipe, drawn->mappingTexts)));
}

}  // namespace

int RunComponent(Options& options, const StandardStreams& streams) {
    Console console(options.quiet, options.progress);
    RefuseWhatDoesNotFit(options);
    SettleDataNumber(options, console);
    Outputs outputs;
    const std::string outPath = OpenOutputs(options, streams, outputs);
    try {
        DrawAndSaveComponent(options, console, outputs);
    } catch (const std::bad_alloc&) {
        console.EndProgress();
        throw NotEnoughMemory(OutOfMemoryMessage(options.recipe.window));
    } catch (...) {
        console.EndProgress();
        throw;
    }
    console.Say("wrote " + PictureDestination(outputs, outPath));
    if (outputs.dump) {
        const PictureSetup setup = SetUpPicture(options.recipe);
        outputs.dump->Save(RecipeDumpJson(options.recipe, setup.renderSettings, setup.scene, setup.view));
        console.Say("wrote " + WithDataNumber(options.dumpPath, options));
    }
    return 0;
}

}  // namespace tessaro
