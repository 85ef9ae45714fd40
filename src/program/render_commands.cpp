#include "program/render_commands.h"

#include <array>

#include "program/picture_log.h"
#include "program/recipe_texts.h"
#include "render/desktop_save.h"
#include "scene/conversions.h"

namespace tessaro {

void RenderCommands::Form_KeyPress(int characterCode) {
    if (characterCode == 27) Cancel();
}

void RenderCommands::Cancel() {
    // During the smooth save only the save stops: the finished picture stays
    // as it is and can be saved again.
    if (state_.job.saving) {
        state_.job.saveCancelled = true;
        return;
    }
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
    state_.dialog.caption = state_.texts[TextId::Cancelled];
    platform_.dialog.StateChanged();
    platform_.dialog.RestoreAndFocus();
}

void RenderCommands::CloseRequested() {
    if (state_.job.active) Cancel();
}

void RenderCommands::Close() { platform_.renderWindow.Hide(); }

void RenderCommands::CopyToClipboard() {
    RenderWindow& window = platform_.renderWindow;
    const Image picture = job_.CaptureWindow();
    window.KeepImage(true);
    window.SetBackground(&picture);
    window.KeepImage(false);
}

void RenderCommands::CopyToPreview() {
    state_.dialog.preview = job_.CaptureWindow();
    // A copy of the finished picture, still unchanged in the window, is that
    // picture: its saves belong to its entry. Any other image belongs to none.
    state_.job.previewIsFinished = job_.IsFinishedPicture(state_.dialog.preview);
    platform_.dialog.StateChanged();
}

namespace {

// The texts of the anti-aliased save: the settings, when the lists and the
// data number (or the clock seed of a series picture) still give the scene
// and view that were drawn; else only what is known for sure.
std::vector<PictureText> SaveTexts(const ProgramState& state, PixelSize size) {
    std::vector<PictureText> texts{{std::string(SoftwareKeyword), std::string(TitleCaption)}};
    if (std::optional<Recipe> recipe = CurrentRecipe(state, size)) {
        recipe->samples = AntiAliasSamples;
        for (PictureText& text : RecipeTexts(*recipe)) texts.push_back(std::move(text));
        return texts;
    }
    texts.push_back({"window", SizeText(size)});
    texts.push_back({"samples", std::to_string(AntiAliasSamples)});
    return texts;
}

}  // namespace

// The window still shows the finished picture, traced from what the program
// holds now: the same scene, view, switches and window size. A scene rebuilt
// since into the same tables (the save button rebuilds it from unchanged
// lists) is the same scene.
PictureSource RenderCommands::ShownPicture() const {
    const std::optional<PictureSource>& from = state_.job.finishedFrom;
    const PixelSize size = PictureSizeOf(platform_.renderWindow);
    if (!from ||
        (from->sceneRevision != state_.scene.revision && !SameScene(job_.FinishedScene(), state_.scene)) ||
        !(from->view == state_.view) ||
        !(from->switches == state_.dialog.settings.switches) || from->layout.width != size.width ||
        from->layout.height != size.height)
        throw Failure("the window no longer shows a picture of the present scene, view and size");
    return *from;
}

std::optional<ProbedPicture> RenderCommands::PictureToProbe() const {
    if (Drawing() || state_.job.saving) return std::nullopt;
    try {
        const PictureSource from = ShownPicture();
        return ProbedPicture{state_.scene, from.view, from.switches, from.layout, platform_.renderWindow.Capture()};
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::optional<DraggedPicture> RenderCommands::PictureToDrag() const {
    if (Drawing() || state_.job.saving) return std::nullopt;
    Image picture = platform_.renderWindow.Capture();
    if (!job_.IsFinishedPicture(picture)) return std::nullopt;
    return DraggedPicture{std::move(picture), state_.job.finishedFile};
}

void RenderCommands::SaveAntiAliased() {
    if (state_.job.saving || Drawing()) return;
    DialogState& dialog = state_.dialog;
    const Texts& texts = state_.texts;
    const JobPhase phase = state_.job.phase;
    bool ofShownPicture = false;

    // No picture starts while the save traces.
    const std::array<bool, 4> enabled = dialog.commandEnabled;
    dialog.commandEnabled[Command::Start] = dialog.commandEnabled[Command::NewNumber] = false;
    state_.job.saving = true;
    state_.job.saveCancelled = false;
    std::string_view result = texts[TextId::SaveFailed];
    try {
        const PictureSource from = ShownPicture();
        ofShownPicture = true;
        if (const std::optional<Image> smooth = job_.TraceAgain(from, AntiAliasSamples)) {
            const std::string stem =
                NumberedStem(dialog.settings.dataNumber, {FormatCompactClock(platform_.clock.TimeOfDay())});
            const PixelSize size{from.layout.width, from.layout.height};
            const std::string path =
                SavePngWithoutReplacing(platform_.files, *smooth, SaveTexts(state_, size), state_.desktopFolder, stem);
            NoteSave(state_, SavedAs::SmoothPng, path, true);
            result = texts[TextId::Saved];
        } else {
            result = texts[TextId::Cancelled];
        }
    } catch (const std::exception& e) {
        state_.LogFailure(std::string("smooth save: ") + e.what());
    }
    state_.job.saving = false;
    dialog.commandEnabled[Command::Start] = enabled[Command::Start];
    dialog.commandEnabled[Command::NewNumber] = enabled[Command::NewNumber];
    // The result follows the finished picture's caption while the caption
    // still reports on that picture, or when the parameter window has
    // written one of its own since (the save button's result, say) and the
    // window still shows the picture. That caption keeps the window's next
    // activation from drawing the picture again, and so recording it a
    // second time under a drawing time of its own.
    if (phase == JobPhase::Finished || (phase == JobPhase::Idle && ofShownPicture)) {
        dialog.caption = job_.FinishedCaption() + ' ' + std::string(result);
        state_.job.phase = JobPhase::Finished;
    } else {
        dialog.caption = result;
    }
    platform_.dialog.StateChanged();
}

std::vector<MenuItem> RenderCommands::PopupMenu() const {
    const Texts& texts = state_.texts;
    std::vector<MenuItem> items{
        {MenuCommand::Cancel, "m01", texts.String(TextId::MenuCancel), {}},
        {MenuCommand::None, "m99", "-", {}},
        {MenuCommand::None,
         "m98",
         texts.String(TextId::MenuCopy),
         {{MenuCommand::CopyToClipboard, "m02", texts.String(TextId::MenuToClipboard), {}},
          {MenuCommand::CopyToPreview, "m03", texts.String(TextId::MenuToPreview), {}}}},
    };
    // A finished picture: none is being drawn or saved, the last one was
    // not cancelled, and one was captured.
    const bool still = !Drawing() && !state_.job.saving;
    if (still && !state_.job.cancel && !state_.dialog.preview.Empty())
        items.push_back({MenuCommand::SaveAntiAliased, "m05", texts.String(TextId::MenuSmoothSave), {}});
    items.push_back({MenuCommand::None, "m97", "-", {}});
    items.push_back({MenuCommand::TimeItem, "m04", state_.job.timeItem, {}});
    // A way out of a finished or cancelled picture, which may fill the screen.
    if (still) items.push_back({MenuCommand::Close, "m06", texts.String(TextId::MenuClose), {}});
    if (openLibrary_) items.push_back({MenuCommand::ShowLibrary, "m07", texts.String(TextId::MenuLibrary), {}});
    // Looking into one pixel of a finished picture, the point under the click.
    if (still && state_.job.finishedFrom)
        items.push_back({MenuCommand::ProbePoint, "m08", texts.String(TextId::MenuProbe), {}});
    return items;
}

void RenderCommands::MenuChosen(MenuCommand command) {
    switch (command) {
        case MenuCommand::Cancel: m01_Click(); break;
        case MenuCommand::CopyToClipboard: m02_Click(); break;
        case MenuCommand::CopyToPreview: m03_Click(); break;
        case MenuCommand::SaveAntiAliased: m05_Click(); break;
        case MenuCommand::Close: m06_Click(); break;
        case MenuCommand::ShowLibrary: m07_Click(); break;
        // The window opens the probe window: only it knows the point.
        case MenuCommand::ProbePoint:
        case MenuCommand::TimeItem:
        case MenuCommand::None: break;
    }
}

}  // namespace tessaro
