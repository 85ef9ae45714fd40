/*
 * Handles the render window's key presses, its close request and its popup menu. Cancelling
 * freezes what is drawn and hands control back to the parameter dialog through the shared state.
 * The copy items make the current window image the background or the dialog's preview.
 */
#include "render/render_commands.h"

namespace tessaro {

void RenderCommands::Form_KeyPress(int characterCode) {
    // Character code 27 is Escape; every other key is ignored.
    if (characterCode == 27) Cancel();
}

void RenderCommands::Cancel() {
    RenderWindow& window = platform_.renderWindow;
    // The window is captured before KeepImage is turned on, so the background is the picture
    // exactly as shown at that moment.
    const Image picture = job_.CaptureWindow();
    window.SetTopmost(false);
    // The current image becomes the background; drawing goes on into the
    // kept image until the job sees the flag.
    window.KeepImage(true);
    window.SetBackground(&picture);
    // The job reads cancelFlag and jobActive, and Start and NewNumber become available again for
    // the next run.
    state_.cancelFlag = true;
    state_.jobActive = false;
    state_.dialog.commandEnabled[Command::Start] = true;
    state_.dialog.commandEnabled[Command::NewNumber] = true;
    state_.dialog.caption = CancelledCaption;
    platform_.dialog.StateChanged();
    platform_.dialog.RestoreAndFocus();
}

void RenderCommands::CloseRequested() {
    if (state_.jobActive) Cancel();
}

void RenderCommands::m02_Click() {
    RenderWindow& window = platform_.renderWindow;
    const Image picture = job_.CaptureWindow();
    window.KeepImage(true);
    window.SetBackground(&picture);
    window.KeepImage(false);
}

void RenderCommands::m03_Click() {
    state_.dialog.preview = job_.CaptureWindow();
    platform_.dialog.StateChanged();
}

std::vector<MenuItem> RenderCommands::PopupMenu() const {
    return {
        {"m01", "キャンセル", {}},
        {"m99", "-", {}},
        {"m98", "現在の画像をコピー", {{"m02", "クリップボードへコピー", {}}, {"m03", "プレビューへコピー", {}}}},
        {"m97", "-", {}},
        {"m04", state_.timeItem, {}},
    };
}

// Any other name, such as m04 or a separator, does nothing.
void RenderCommands::MenuChosen(const std::string& name) {
    if (name == "m01") m01_Click();
    else if (name == "m02") m02_Click();
    else if (name == "m03") m03_Click();
}

}  // namespace tessaro
