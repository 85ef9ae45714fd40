// The whole program behind its windows: the shared state and the handlers of
// the parameter window, the render window and its popup menu, wired to the
// platform. The desktop program and the headless renderer each build one
// and route their windows' events to it; the tests drive it directly.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "program/parameter_commands.h"
#include "program/program_state.h"
#include "program/render_commands.h"
#include "program/render_job.h"
#include "render/pixel_tracer.h"
#include "render/platform.h"
#include "render/yielder.h"

namespace tessaro {

struct ProgramOptions {
    std::string windowsFolder;  // the "WinDir" variable, usually unset on Linux
    std::string userDesktop;    // the user's desktop folder
    std::chrono::nanoseconds yieldInterval = std::chrono::milliseconds(5);
    RowAheadTracer* tracer = nullptr;  // null: the program's own, on one thread
    // The clock the yield interval is measured on; empty: the steady clock.
    std::function<Yielder::TimePoint()> yieldClock;
    // Where the reasons of failed saves and copies go; empty: nowhere.
    std::function<void(std::string_view)> failureLog;
    Language language = Language::Japanese;  // of every text the program writes
    // Where finished pictures are recorded (the picture library); null: nowhere.
    PictureLog* pictureLog = nullptr;
};

class Program {
public:
    // The parameter window has loaded: lists with their defaults, the title
    // caption, the desktop folder set.
    Program(Platform& platform, const ProgramOptions& options);

    ProgramState& State() { return state_; }
    const ProgramState& State() const { return state_; }
    ParameterCommands& Dialog() { return dialog_; }
    RenderJob& Job() { return job_; }
    RenderCommands& RenderWindowCommands() { return renderCommands_; }

    // The parameter window was closed: a drawing stops where it is and no
    // further handler does anything.
    void Form_Unload() { dialog_.Form_Unload(); }

private:
    ProgramState state_;
    RowAheadTracer defaultTracer_{1};
    Yielder yielder_;
    ParameterCommands dialog_;
    RenderJob job_;
    RenderCommands renderCommands_;
};

}  // namespace tessaro
