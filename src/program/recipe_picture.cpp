/*
 * Draws a recipe's picture in one call. SetUpPicture gives the scene, view and settings, and then
 * either the named term is drawn through DrawComponent with its mapping texts, or the sampled
 * picture is traced with a callback per row.
 */
#include "program/recipe_picture.h"

#include <mutex>

#include "program/picture_setup.h"
#include "render/component_picture.h"
#include "render/picture.h"

namespace tessaro {

std::optional<RecipePicture> DrawRecipe(const Recipe& recipe, int threads, std::stop_token stop,
                                        const std::function<void(int done, int total)>& progress) {
    const PictureSetup setup = SetUpPicture(recipe);
    const PixelSize size = recipe.window;
    if (recipe.component) {
        std::optional<ComponentPicture> drawn = DrawComponent(
            {setup.scene, setup.view, recipe.switches, size.width, size.height, setup.renderSettings.qualityStep},
            *recipe.component, threads, progress, stop);
        if (!drawn) return std::nullopt;
        return RecipePicture{std::move(drawn->image), std::move(drawn->texts)};
    }
    const WalkLayout layout = LayoutFor(size.width, size.height, setup.renderSettings.qualityStep);
    // Unless the layout is fine, rows are rows of blocks: a height of 100 with step 8 gives (100 +
    // 7) / 8 = 13.
    const int rows = layout.fine ? layout.height : (layout.height + layout.step - 1) / layout.step;
    struct Stopped {};
    // The rows end on several threads; the progress hears of them one at a time.
    std::mutex progressLock;
    int done = 0;
    try {
        Image image =
            RenderSampledPicture(setup.scene, setup.view, recipe.switches, layout, recipe.samples, threads, [&] {
                // A stop request becomes a Stopped throw from the row callback, caught below as no
                // picture.
                if (stop.stop_requested()) throw Stopped{};
                if (!progress) return;
                const std::lock_guard lock(progressLock);
                // The counter rises under the lock, so each row adds exactly one.
                progress(++done, rows);
            });
        return RecipePicture{std::move(image), {}};
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

}  // namespace tessaro
