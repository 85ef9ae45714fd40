/*
 * Decides whether the dialog's settings still make the render settings, view and scene the program
 * holds, and records a finished picture only when they do. CurrentRecipe builds a fresh setup from
 * the settings, first without a seed and then with the last clock seed, and compares each with the
 * held state through SameScene. NoteSave passes every save on to the log, with the finished
 * picture's ticket or with 0.
 */
#include "program/picture_log.h"

#include "program/picture_setup.h"
#include "program/program_state.h"

namespace tessaro {

bool SameScene(const Scene& a, const Scene& b) {
    // The counts are compared first, so the row loops below may use a's counts for both scenes.
    if (a.objects != b.objects || a.materials != b.materials) return false;
    auto sameRows = [](const Table& x, const Table& y, int last) {
        // Rows 0 through the count are compared, both ends included, and capped at the last table
        // row: with 3 objects, rows 0 to 3 are compared.
        for (int row = 0; row <= std::min(last, TableRows - 1); ++row)
            if (x[static_cast<std::size_t>(row)] != y[static_cast<std::size_t>(row)]) return false;
        return true;
    };
    return sameRows(a.objectTable, b.objectTable, a.objects) && sameRows(a.materialTable, b.materialTable, a.materials);
}

namespace {

bool Makes(const Recipe& recipe, const ProgramState& state) {
    const PictureSetup setup = SetUpPicture(recipe);
    return setup.renderSettings == state.renderSettings && setup.view == state.view &&
           SameScene(setup.scene, state.scene);
}

}  // namespace

std::optional<Recipe> CurrentRecipe(const ProgramState& state, PixelSize window) {
    Recipe recipe = RecipeOf(state.dialog.settings);
    recipe.window = window;
    // Settings that RecipeProblem objects to give no recipe, and no scene is built from them.
    if (!RecipeProblem(recipe).empty()) return std::nullopt;
    try {
        if (Makes(recipe, state)) return recipe;
        // The second try is for a later picture of a series, which was drawn from the last clock
        // seed rather than from the data number alone.
        recipe.seed = state.random.LastClockSeed();
        if (Makes(recipe, state)) return recipe;
    } catch (const std::exception&) {
        // Lists that make no scene cannot describe the picture.
    }
    return std::nullopt;
}

std::uint64_t RecordFinishedPicture(const ProgramState& state, const Image& picture, PixelSize window,
                                    double drawingSeconds, int seriesPlace) {
    // Without a log nothing is compared, and the ticket is 0.
    if (state.pictureLog == nullptr) return 0;
    // A picture that its recipe no longer makes is not kept: restoring it
    // would draw another.
    const std::optional<Recipe> recipe = CurrentRecipe(state, window);
    if (!recipe) return 0;
    return state.pictureLog->Record(*recipe, drawingSeconds, seriesPlace, picture);
}

void NoteSave(ProgramState& state, SavedAs where, const std::string& path, bool finishedPicture) {
    if (finishedPicture) state.job.finishedFile = path;
    // A save of anything other than the finished picture goes to the log with ticket 0, which the
    // log ignores.
    if (state.pictureLog != nullptr) state.pictureLog->Saved(finishedPicture ? state.job.finishedTicket : 0, where, path);
}

}  // namespace tessaro
