// The render window's own commands: cancel (double-click, ESC or the popup
// menu), copy the window's image to the clipboard, copy it to the preview;
// and the popup menu they are offered in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program/program_state.h"
#include "program/render_job.h"
#include "render/platform.h"

namespace tessaro {

// Samples per axis of the anti-aliased save.
inline constexpr int AntiAliasSamples = 4;

// What a popup menu item does when chosen.
enum class MenuCommand {
    None,             // a separator or a submenu
    Cancel,           // m01
    CopyToClipboard,  // m02
    CopyToPreview,    // m03
    TimeItem,         // m04: shows the time; choosing it does nothing
    SaveAntiAliased,  // m05
    Close,            // m06
    ShowLibrary,      // m07
    ProbePoint,       // m08: the window opens the probe on the point under the click
};

// A finished picture as the probe window looks into it: what it was traced
// from and what the window shows.
struct ProbedPicture {
    Scene scene;
    ViewBasis view;
    ObjectSwitches switches;
    WalkLayout layout;
    Image picture;
};

// A finished picture as it is dragged out of the window: the picture, and
// the file it was last saved to (empty: not saved).
struct DraggedPicture {
    Image picture;
    std::string file;
};

struct MenuItem {
    MenuCommand command = MenuCommand::None;
    std::string name;     // m01, m02, ...
    std::string caption;  // "-" for a separator
    std::vector<MenuItem> submenu;
};

// The window's handlers (Form_DblClick, m01_Click, ...) are its event entry
// points; each forwards to the command it stands for, which the renderer and
// the tests call by name.
class RenderCommands {
public:
    RenderCommands(ProgramState& state, Platform& platform, RenderJob& job)
        : state_(state), platform_(platform), job_(job) {}

    // The window became the active window: the job's activation.
    void Form_Activate() { job_.Form_Activate(); }
    void Form_DblClick() { Cancel(); }
    // Character code 27 (ESC) cancels; every other code does nothing.
    void Form_KeyPress(int characterCode);
    // True when the popup menu is to be opened: the right button (2) only.
    static bool Form_MouseDown(int button) { return button == 2; }
    void m01_Click() { Cancel(); }
    void m02_Click() { CopyToClipboard(); }
    void m03_Click() { CopyToPreview(); }
    void m05_Click() { SaveAntiAliased(); }
    void m06_Click() { Close(); }
    void m07_Click() { ShowLibrary(); }

    // The popup menu's items in order, the time item with its current caption.
    std::vector<MenuItem> PopupMenu() const;
    // Runs the command of a chosen menu item; items without one do nothing.
    void MenuChosen(MenuCommand command);

    // Stops a drawing at its next check and keeps the window's current image.
    void Cancel();
    // The window's image to the clipboard, and kept as its background.
    void CopyToClipboard();
    // The window's image to the clipboard and to the parameter window's preview.
    void CopyToPreview();
    // Offered on a finished picture: traces it again with AntiAliasSamples x
    // AntiAliasSamples samples per pixel and saves it as a PNG in the desktop
    // folder (TessaroNo<number>-<hhnnss>.png, never replacing a file), with
    // its settings inside when the lists still give its scene and view. It
    // traces on the row-ahead threads while events are dispatched, the
    // caption showing its progress; a cancel stops it and saves nothing.
    // The caption then says whether it was saved, failed or was cancelled;
    // a failure's reason goes to the failure log.
    void SaveAntiAliased();
    // Offered when no picture is being drawn or saved: hides the window, as
    // the window system's close does.
    void Close();
    // Opens the picture library's window; offered, as the menu's last
    // item, when the program has one (SetLibraryOpener).
    void ShowLibrary() {
        if (openLibrary_) openLibrary_();
    }
    void SetLibraryOpener(std::function<void()> open) { openLibrary_ = std::move(open); }
    // The window system asked to close the window (Alt+F4, a close request),
    // which only hides it: a picture being drawn is cancelled, as it would
    // otherwise go on unseen.
    void CloseRequested();

    // The finished picture the window shows, with what it was traced from;
    // nothing when the scene, view, switches or window size have changed
    // since it finished.
    std::optional<ProbedPicture> PictureToProbe() const;
    // The finished picture the window shows unchanged, to be dragged out;
    // nothing while a picture is drawn or saved, or when the window shows
    // anything else (a cancelled picture).
    std::optional<DraggedPicture> PictureToDrag() const;

    // A drawing is under way, or a cancelled one has not left yet.
    bool Drawing() const { return state_.job.active || job_.Running(); }
    // The parameter window has closed: nothing more is handled.
    bool Ended() const { return state_.ending; }

private:
    // What the finished picture the window shows was traced from; throws
    // Failure when the scene, view, switches or window size have changed
    // since it finished, or it was not traced from one state throughout.
    PictureSource ShownPicture() const;

    ProgramState& state_;
    Platform& platform_;
    RenderJob& job_;
    std::function<void()> openLibrary_;
};

}  // namespace tessaro
