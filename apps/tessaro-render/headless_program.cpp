// The program and render job of the desktop program, run on in-memory
// windows for the renderer.
#include "headless_program.h"

#include <new>


namespace tessaro {

namespace {

ProgramOptions ProgramOptionsFor(const std::string& seriesDir, RowAheadTracer* tracer) {
    ProgramOptions options;
    options.userDesktop = seriesDir;
    options.tracer = tracer;
    return options;
}

}  // namespace

std::string RecordingFiles::SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) {
    try {
        saved.push_back(disk_.SaveNewBmp(picture, names));
        seeds.push_back(random ? random->LastClockSeed() : 0);
        if (onSaved) onSaved(saved.size() - 1);
        return saved.back();
    } catch (const std::bad_alloc& e) {
        outOfMemory = true;
        lastFailure = e.what();
        throw;
    } catch (const std::exception& e) {
        lastFailure = e.what();
        throw;
    }
}

HeadlessProgram::HeadlessProgram(const Recipe& recipe, PixelSize screen, const std::string& seriesDir,
                                 RowAheadTracer* tracer)
    : dialog_(screen),
      platform_{window_, clipboard_, files_, clock_, events_, dialog_, report_},
      program_(platform_, ProgramOptionsFor(seriesDir, tracer)) {
    window_.FixSize(recipe.window);
    ProgramState& state = program_.State();
    // Taken as a kept picture is restored: a seed's scene is drawn from the
    // seed while the data number stays, as the desktop program draws it.
    program_.Dialog().Restore(recipe);
    state.dialog.settings.series = !seriesDir.empty();
    files_.random = &state.random;
}

void HeadlessProgram::Start() { program_.Dialog().Start(); }

void SettleDataNumber(Options& options, Console& console) {
    if (options.dataGiven || options.recipe.seed) return;
    // The number does not depend on the window; a pixel's window spares the
    // picture's memory.
    Recipe recipe = options.recipe;
    recipe.window = {1, 1};
    HeadlessProgram picker(recipe, options.screen, "", nullptr);
    picker.Get().Dialog().NewNumber();
    options.recipe.dataNumber = picker.State().dialog.settings.dataNumber;
    console.Say("data number: " + options.recipe.dataNumber);
}

}  // namespace tessaro
