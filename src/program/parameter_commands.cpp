#include "program/parameter_commands.h"

#include <cmath>

#include "program/picture_log.h"
#include "program/picture_setup.h"
#include "render/desktop_save.h"
#include "render/window_size.h"
#include "scene/conversions.h"
#include "scene/data_number.h"

namespace tessaro {

namespace {

// Each step of a command is guarded: a step that fails is skipped and the
// command goes on with the next one.
template <typename Step>
void Guarded(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        // The steps read what the user typed (a data number that is no
        // number fails its reseed, say): such a step is passed over without
        // a word, and the rest of the command still runs.
    }
}

}  // namespace

void ParameterCommands::Changed() { platform_.dialog.StateChanged(); }

void ParameterCommands::SetCaption(std::string_view caption) {
    state_.dialog.caption = caption;
    // A caption set here no longer reports how the last job ended.
    if (state_.job.phase != JobPhase::Drawing) state_.job.phase = JobPhase::Idle;
}

void ParameterCommands::Command1_Click(int index) {
    switch (index) {
        case Command::Start: Start(); break;
        case Command::Save: SaveToDesktop(); break;
        case Command::NewNumber: NewNumber(); break;
        case Command::Report: ShowReport(); break;
        default: CommandPrologue(); break;
    }
}

void ParameterCommands::Start() {
    CommandPrologue();
    SetCaption("");
    Changed();
    // Showing the render window activates it, and its activation starts the
    // drawing.
    Guarded([&] { platform_.renderWindow.Show(); });
}

void ParameterCommands::SaveToDesktop() {
    CommandPrologue();
    SavePreview();
}

void ParameterCommands::NewNumber() {
    CommandPrologue();
    MakeNewNumber();
}

void ParameterCommands::ShowReport() {
    Guarded([&] { platform_.report.Show(); });
}

void ParameterCommands::CommandPrologue() {
    DialogState& dialog = state_.dialog;
    Settings& settings = dialog.settings;
    // A restored picture draws its own scene (its seed's, for one of a
    // series) for as long as the data number it was restored with stands.
    const bool restored = dialog.restoredData == settings.dataNumber;
    const bool seeded = restored && dialog.restoredSeed;
    // A data number that reads as 0 is replaced by the last number of the
    // list; a seed stays with it. With the list empty too, a new number is
    // drawn as the new-number button draws one, so that the picture's number
    // is always one the user can read and draw the picture again with; only
    // a number restored with its picture (the renderer's --data) stands, as
    // the user gave it.
    Guarded([&] {
        if (ValueOfText(settings.dataNumber) == 0 && !(restored && settings.dataNumberList.empty())) {
            if (settings.dataNumberList.empty()) PickNumber();
            else settings.dataNumber = settings.dataNumberList.back();
            if (seeded) dialog.restoredData = settings.dataNumber;
            Changed();
        }
    });
    // What the lists make.
    Recipe recipe = RecipeOf(settings);
    if (seeded) recipe.seed = dialog.restoredSeed;
    Guarded([&] { ReseedFor(recipe, state_.random); });
    Guarded([&] { state_.renderSettings = RenderSettingsOf(recipe); });
    Guarded([&] {
        platform_.renderWindow.Resize(
            RenderWindowSize(platform_.dialog.ScreenSize(), state_.renderSettings.sizeCode));
    });
    Guarded([&] { platform_.renderWindow.Repaint(); });
    Guarded([&] {
        state_.view = ViewOf(recipe, PictureSizeOf(platform_.renderWindow).width, state_.renderSettings);
    });
    Guarded([&] { BuildScene(SceneParametersOf(recipe), state_.random, state_.scene); });
}

void ParameterCommands::SavePreview() {
    DialogState& dialog = state_.dialog;
    try {
        const std::string stem =
            NumberedStem(dialog.settings.dataNumber, {FormatCompactClock(platform_.clock.TimeOfDay())});
        const std::string path = SaveWithoutReplacing(platform_.files, dialog.preview, state_.desktopFolder, stem);
        NoteSave(state_, SavedAs::DesktopBmp, path, state_.job.previewIsFinished);
        SetCaption(state_.texts[TextId::Saved]);
    } catch (const std::exception& e) {
        state_.LogFailure(std::string("save: ") + e.what());
        SetCaption(state_.texts[TextId::SaveFailed]);
    }
    Changed();
}

void ParameterCommands::MakeNewNumber() {
    DialogState& dialog = state_.dialog;
    Guarded([&] {
        SetCaption(state_.texts[TextId::Title]);
        Changed();
    });
    PickNumber();
    dialog.commandEnabled[Command::Start] = true;
    Changed();
}

void ParameterCommands::PickNumber() {
    Settings& settings = state_.dialog.settings;
    Guarded([&] { state_.random.ReseedFromClock(platform_.clock.TimerReading()); });
    Guarded([&] {
        const double r = state_.random.NextRandom(1);
        settings.dataNumber = TextOfNumber(std::floor(r * 999999.0));
    });
    Guarded([&] { ReseedFromDataNumber(state_.random, settings.dataNumber); });
    Guarded([&] {
        const std::string text = TextOfNumber(ValueOfText(settings.dataNumber));
        settings.dataNumberList.push_back(text);
        settings.dataNumber = text;
    });
}

void ParameterCommands::Check2_Click(int /*index*/) { SwitchesChanged(); }

void ParameterCommands::SwitchesChanged() {
    const ObjectSwitches& s = state_.dialog.settings.switches;
    state_.dialog.commandEnabled[Command::Start] = s.ground || s.spheres || s.cubes;
    Changed();
}

void ParameterCommands::Command2_Click() { ApplyEye(); }

void ParameterCommands::NotRestored() {
    SetCaption(state_.texts[TextId::NotOurFile]);
    Changed();
}

void ParameterCommands::Restore(const Recipe& recipe) {
    ApplyRecipe(recipe, state_.dialog.settings);
    state_.dialog.restoredSeed = recipe.seed;
    state_.dialog.restoredData = recipe.dataNumber;
    SwitchesChanged();
}

void ParameterCommands::ApplyEye() {
    Guarded([&] {
        state_.view = ViewOf(RecipeOf(state_.dialog.settings), PictureSizeOf(platform_.renderWindow).width,
                             state_.renderSettings);
    });
}

}  // namespace tessaro
