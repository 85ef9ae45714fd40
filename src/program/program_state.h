// Everything the program's parts share, owned by one object for the life of
// the program: the parameter window's state, the render settings, the random
// source, the scene and view, the render job's phase and flags and the report.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "program/settings.h"
#include "program/texts.h"
#include "render/image.h"
#include "render/pixel_walk.h"
#include "scene/random_source.h"
#include "scene/scene_tables.h"
#include "scene/time_of_day.h"
#include "scene/view.h"

namespace tessaro {

class PictureLog;

// Buttons of the parameter window, Command1(0..3).
namespace Command {
enum : int { Start = 0, Save = 1, NewNumber = 2, Report = 3 };
}  // namespace Command

// The title caption in Japanese, the language the program starts in unless
// told otherwise (the program writes its captions through
// ProgramState::texts), and the name the picture files give the desktop
// program.
inline constexpr std::string_view TitleCaption = JapaneseText(TextId::Title);
inline constexpr std::string_view InitialTimeItem = "(Time)";

// The parameter window: its settings and what the program writes to it.
struct DialogState {
    Settings settings;
    // Also a status line: the render window reads it to decide whether an
    // activation starts a drawing.
    std::string caption{TitleCaption};
    std::array<bool, 4> commandEnabled{true, false, true, true};
    Image preview;  // Image1
    // A restored picture: the data number it was restored with (none before
    // any restore) and, for one of a series, the seed its scene is drawn
    // from while the data number is still that one.
    std::optional<std::string> restoredData;
    std::optional<std::uint64_t> restoredSeed;
};

// Where the render job stands. It is set together with the parameter
// window's caption, which stays the text the user reads; the program's
// decisions ask the phase, except the render window's activation, which
// goes by the caption.
enum class JobPhase {
    Idle,       // no picture drawn yet, or the caption was set anew since
    Drawing,    // a job is drawing, or a cancelled one has not left yet
    Finished,   // the last picture is finished (a series too)
    Cancelled,  // the drawing was cancelled
    Failed,     // the job gave up after failed recoveries
};

// What a finished picture was traced from, the same from its first pixel
// to its last.
struct PictureSource {
    std::uint64_t sceneRevision = 0;
    ViewBasis view;
    ObjectSwitches switches;
    WalkLayout layout;
};

// The render window's job flags, all in one place.
struct JobState {
    JobPhase phase = JobPhase::Idle;
    bool active = false;  // a drawing is under way and not cancelled
    bool cancel = false;  // the drawing was cancelled; the walk leaves at its next yield
    // The finished job stopped a series because a picture could not be saved.
    bool seriesSaveFailed = false;
    // The job ended because memory for the picture ran out: drawing a new
    // scene would need as much again, so it was not tried.
    bool outOfMemory = false;
    DayFraction rowTime = 0;
    DayFraction renderStartTime = 0;
    // The monotonic clock where the picture's first block row starts, after
    // its dispatch: what the end estimate measures from.
    double renderStartSeconds = 0;
    std::string timeItem{InitialTimeItem};  // caption of the popup menu's last item
    // Of the last finished picture; unset while one is drawn and when what
    // it was traced from changed during it (the live view change, say).
    std::optional<PictureSource> finishedFrom;
    bool saving = false;         // the smooth save is tracing its picture
    bool saveCancelled = false;  // ... and was cancelled; it leaves at its next yield
    // The picture library's ticket of the last finished picture; 0: not
    // recorded.
    std::uint64_t finishedTicket = 0;
    // The preview is the last finished picture, unchanged: its saves are
    // that picture's.
    bool previewIsFinished = false;
    // The file the last finished picture was last saved to (a desktop save,
    // the smooth save or a series' save); empty: not saved.
    std::string finishedFile;
};

struct ProgramState {
    Texts texts;  // the language every text of the program is written in
    DialogState dialog;
    RenderSettings renderSettings;
    RandomSource random;
    Scene scene;
    ViewBasis view;

    // "WinDir" when set, else empty; and the folder pictures are saved into.
    std::string windowsFolder;
    std::string desktopFolder;

    JobState job;

    std::string report;  // the report window's text
    bool ending = false;  // the parameter window was closed

    // Where the reasons of failed saves and copies go, one line each (the
    // path and the system's reason); empty: nowhere.
    std::function<void(std::string_view)> failureLog;
    void LogFailure(std::string_view line) const {
        if (failureLog) failureLog(line);
    }
    // Where finished pictures and their saves are recorded; null: nowhere.
    PictureLog* pictureLog = nullptr;
};

// The desktop folder pictures are saved into: "WinDir" followed by the
// desktop folder's name when the variable is set, else the user's desktop.
std::string DesktopFolder(std::string_view windowsFolder, std::string_view userDesktop);

}  // namespace tessaro
