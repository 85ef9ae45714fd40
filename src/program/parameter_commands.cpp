#include "program/parameter_commands.h"

#include <cmath>

#include "program/library_recorder.h"
#include "render/desktop_save.h"
#include "render/window_size.h"
#include "scene/build_scene.h"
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
    // A data number that reads as 0 is replaced by the last number of the
    // list (or emptied when the list is empty).
    Guarded([&] {
        if (ValueOfText(settings.dataNumber) == 0) {
            settings.dataNumber = settings.dataNumberList.empty() ? "" : settings.dataNumberList.back();
            Changed();
        }
    });
    Guarded([&] { ReseedFromDataNumber(state_.random, settings.dataNumber); });
    if (dialog.restoredSeed && dialog.restoredSeedData == settings.dataNumber)
        state_.random.ReseedFromSeed(*dialog.restoredSeed);
    Guarded([&] { state_.renderSettings.qualityStep = QualityStepOf(settings); });
    Guarded([&] { state_.renderSettings.sizeCode = SizeCodeOf(settings); });
    Guarded([&] { state_.renderSettings.zoom = ZoomOf(settings); });
    Guarded([&] {
        platform_.renderWindow.Resize(
            RenderWindowSize(platform_.dialog.ScreenSize(), state_.renderSettings.sizeCode));
    });
    Guarded([&] { platform_.renderWindow.Repaint(); });
    Guarded([&] {
        state_.view = SetUpView(ReadViewParameters(settings), static_cast<float>(platform_.renderWindow.ClientWidth()),
                                state_.renderSettings);
    });
    Guarded([&] { BuildScene(ReadSceneParameters(settings), state_.random, state_.scene); });
}

void ParameterCommands::SavePreview() {
    DialogState& dialog = state_.dialog;
    try {
        const std::string stem = "TessaroNo" + SafeNamePart(dialog.settings.dataNumber) + "-" +
                                 FormatCompactClock(platform_.clock.TimeOfDay());
        const std::string path = SaveWithoutReplacing(platform_.files, dialog.preview, state_.desktopFolder, stem);
        if (state_.pictureLog != nullptr) state_.pictureLog->Saved(state_.job.previewTicket, SavedAs::DesktopBmp, path);
        SetCaption(state_.texts[TextId::Saved]);
    } catch (const std::exception& e) {
        state_.LogFailure(std::string("save: ") + e.what());
        SetCaption(state_.texts[TextId::SaveFailed]);
    }
    Changed();
}

void ParameterCommands::MakeNewNumber() {
    DialogState& dialog = state_.dialog;
    Settings& settings = dialog.settings;
    Guarded([&] {
        SetCaption(state_.texts[TextId::Title]);
        Changed();
    });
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
    dialog.commandEnabled[Command::Start] = true;
    Changed();
}

void ParameterCommands::Check2_Click(int /*index*/) { SwitchesChanged(); }

void ParameterCommands::SwitchesChanged() {
    const ObjectSwitches& s = state_.dialog.settings.switches;
    state_.dialog.commandEnabled[Command::Start] = s.ground || s.spheres || s.cubes;
    Changed();
}

void ParameterCommands::Command2_Click() { ApplyEye(); }

void ParameterCommands::NotRestored() {
    SetCaption(NotOurFileCaption);
    Changed();
}

void ParameterCommands::Restore(const Settings& from, std::optional<std::uint64_t> seed) {
    Settings& settings = state_.dialog.settings;
    for (std::size_t list = 0; list < settings.lists.size(); ++list)
        settings.lists[list].SelectText(from.lists[list].Text());
    settings.dataNumber = from.dataNumber;
    settings.switches = from.switches;
    state_.dialog.restoredSeed = seed;
    state_.dialog.restoredSeedData = from.dataNumber;
    SwitchesChanged();
}

void ParameterCommands::ApplyEye() {
    Guarded([&] {
        state_.view = SetUpView(ReadViewParameters(state_.dialog.settings), static_cast<float>(platform_.renderWindow.ClientWidth()),
                                state_.renderSettings);
    });
}

}  // namespace tessaro
