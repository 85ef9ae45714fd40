#include "program/render_commands.h"

#include "render/desktop_save.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/data_number.h"

namespace tessaro {

void RenderCommands::Form_KeyPress(int characterCode) {
    if (characterCode == 27) Cancel();
}

void RenderCommands::Cancel() {
    RenderWindow& window = platform_.renderWindow;
    const Image picture = job_.CaptureWindow();
    window.SetTopmost(false);
    // The current image becomes the background; drawing goes on into the
    // kept image until the job sees the flag.
    window.KeepImage(true);
    window.SetBackground(&picture);
    state_.job.cancel = true;
    state_.job.active = false;
    state_.dialog.commandEnabled[Command::Start] = true;
    state_.dialog.commandEnabled[Command::NewNumber] = true;
    state_.job.phase = JobPhase::Cancelled;
    state_.dialog.caption = CancelledCaption;
    platform_.dialog.StateChanged();
    platform_.dialog.RestoreAndFocus();
}

void RenderCommands::CloseRequested() {
    if (state_.job.active) Cancel();
}

void RenderCommands::CopyToClipboard() {
    RenderWindow& window = platform_.renderWindow;
    const Image picture = job_.CaptureWindow();
    window.KeepImage(true);
    window.SetBackground(&picture);
    window.KeepImage(false);
}

void RenderCommands::CopyToPreview() {
    state_.dialog.preview = job_.CaptureWindow();
    platform_.dialog.StateChanged();
}

namespace {

bool SameScene(const Scene& a, const Scene& b) {
    if (a.objects != b.objects || a.materials != b.materials) return false;
    auto sameRows = [](const Table& x, const Table& y, int last) {
        for (int row = 0; row <= std::min(last, TableRows - 1); ++row)
            if (x[static_cast<std::size_t>(row)] != y[static_cast<std::size_t>(row)]) return false;
        return true;
    };
    return sameRows(a.objectTable, b.objectTable, a.objects) && sameRows(a.materialTable, b.materialTable, a.materials);
}

// The texts of the anti-aliased save: the settings, when the lists and the
// data number (or the clock seed of a series picture) still give the scene
// and view that were drawn; else only what is known for sure.
std::vector<PictureText> SaveTexts(const ProgramState& state, PixelSize size) {
    std::vector<PictureText> texts{{"Software", std::string(TitleCaption)}};
    const Settings& settings = state.dialog.settings;
    try {
        const RenderSettings renderSettings = ReadRenderSettings(settings);
        const ViewBasis view = SetUpView(ReadViewParameters(settings), static_cast<float>(size.width), renderSettings);
        if (renderSettings == state.renderSettings && view == state.view) {
            RandomSource random;
            ReseedFromDataNumber(random, settings.dataNumber);
            Scene scene;
            BuildScene(ReadSceneParameters(settings), random, scene);
            std::optional<std::uint64_t> seed;
            if (!SameScene(scene, state.scene)) {
                seed = state.random.LastClockSeed();
                random.ReseedFromSeed(*seed);
                BuildScene(ReadSceneParameters(settings), random, scene);
            }
            if (SameScene(scene, state.scene)) {
                for (PictureText& text : SettingsTexts(settings, size, AntiAliasSamples, seed))
                    texts.push_back(std::move(text));
                return texts;
            }
        }
    } catch (const std::exception&) {
    }
    texts.push_back({"window", std::to_string(size.width) + "x" + std::to_string(size.height)});
    texts.push_back({"samples", std::to_string(AntiAliasSamples)});
    return texts;
}

}  // namespace

void RenderCommands::SaveAntiAliased() {
    DialogState& dialog = state_.dialog;
    bool saved = false;
    try {
        RenderWindow& window = platform_.renderWindow;
        const PixelSize size{RoundToInt16(window.ClientWidth()), RoundToInt16(window.ClientHeight())};
        const WalkLayout layout = LayoutFor(size.width, size.height, state_.renderSettings.qualityStep);
        const ObjectSwitches& switches = dialog.settings.switches;
        // Only the picture the window shows is drawn again: not one that a
        // later command (a save that rebuilt the scene, a view changed while
        // drawing) no longer matches.
        if (!(RenderSampledPicture(state_.scene, state_.view, switches, layout, 1, 0) == window.Capture()))
            throw Failure("the window does not show the present scene");
        const Image smooth = RenderSampledPicture(state_.scene, state_.view, switches, layout, AntiAliasSamples, 0);
        const std::string stem = "TessaroNo" + SafeNamePart(dialog.settings.dataNumber) + "-" +
                                 FormatCompactClock(platform_.clock.TimeOfDay());
        SavePngWithoutReplacing(platform_.files, smooth, SaveTexts(state_, size), state_.desktopFolder, stem);
        saved = true;
    } catch (const std::exception&) {
    }
    // After a finished picture the result is added to its caption, which
    // keeps it from being started again by an activation of the window.
    std::string caption = dialog.caption;
    for (std::string_view result : {SavedCaption, SaveFailedCaption})
        if (caption.ends_with(result) && caption.size() > result.size() && caption[caption.size() - result.size() - 1] == ' ')
            caption.resize(caption.size() - result.size() - 1);
    const std::string_view result = saved ? SavedCaption : SaveFailedCaption;
    if (state_.job.phase == JobPhase::Finished) (caption += ' ') += result;
    else caption = result;
    dialog.caption = caption;
    platform_.dialog.StateChanged();
}

std::vector<MenuItem> RenderCommands::PopupMenu() const {
    std::vector<MenuItem> items{
        {MenuCommand::Cancel, "m01", "キャンセル", {}},
        {MenuCommand::None, "m99", "-", {}},
        {MenuCommand::None,
         "m98",
         "現在の画像をコピー",
         {{MenuCommand::CopyToClipboard, "m02", "クリップボードへコピー", {}},
          {MenuCommand::CopyToPreview, "m03", "プレビューへコピー", {}}}},
    };
    // A finished picture: none is being drawn, the last one was not
    // cancelled, and one was captured.
    if (!state_.job.active && !state_.job.cancel && !job_.Running() && !state_.dialog.preview.Empty())
        items.push_back({MenuCommand::SaveAntiAliased, "m05", "なめらか保存 (PNG・デスクトップ)", {}});
    items.push_back({MenuCommand::None, "m97", "-", {}});
    items.push_back({MenuCommand::TimeItem, "m04", state_.job.timeItem, {}});
    return items;
}

void RenderCommands::MenuChosen(MenuCommand command) {
    switch (command) {
        case MenuCommand::Cancel: m01_Click(); break;
        case MenuCommand::CopyToClipboard: m02_Click(); break;
        case MenuCommand::CopyToPreview: m03_Click(); break;
        case MenuCommand::SaveAntiAliased: m05_Click(); break;
        case MenuCommand::TimeItem:
        case MenuCommand::None: break;
    }
}

}  // namespace tessaro
