// The story of one pixel, traced from the recipe's scene and view on the
// calling thread; the picture and its buffers are never made.
#include "explain_mode.h"

#include <unistd.h>

#include "console.h"
#include "headless_program.h"
#include "program/picture_setup.h"
#include "program/pixel_story_text.h"
#include "run_failures.h"
#include "tracer/explain.h"

namespace tessaro {

int RunExplain(Options& options, const StandardStreams& streams) {
    Console console(options.quiet, options.progress);
    SettleDataNumber(options, console);
    const Recipe& recipe = options.recipe;
    const PixelPoint pixel = *options.explain;
    const PixelSize size = recipe.window;
    if (pixel.x >= size.width || pixel.y >= size.height)
        throw UsageFailure("--explain: " + std::to_string(pixel.x) + "," + std::to_string(pixel.y) +
                           " lies outside the picture; allowed: 0 to " + std::to_string(size.width - 1) + ", 0 to " +
                           std::to_string(size.height - 1));
    // The story is all the run makes: lost, it fails the run.
    RequireWritableStandardOutput(streams);
    const PictureSetup setup = SetUpPicture(recipe);
    const PixelStory story = ExplainPixel(setup.scene, setup.view, recipe.switches, pixel.x, pixel.y, size.width,
                                          size.height, setup.renderSettings.qualityStep, recipe.samples);
    const std::string text = options.explainFormat == "json"
                                 ? PixelStoryJson(story, options.brief)
                                 : PixelStoryText(story, {.language = Language::English, .brief = options.brief});
    WriteToDescriptor(STDOUT_FILENO, text, "standard output");
    return 0;
}

}  // namespace tessaro
