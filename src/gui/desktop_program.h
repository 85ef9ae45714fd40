// The desktop program put together: the parameter, render and report
// windows, the library window and the recorder behind it, the Qt clipboard
// and event pump, the system clock and disk files, and the program they
// drive; and the files it is asked to open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/library_window.h"
#include "gui/parameter_window.h"
#include "gui/qt_platform.h"
#include "gui/render_window_widget.h"
#include "gui/report_window.h"
#include "library/library_recorder.h"
#include "program/program.h"
#include "program/system_platform.h"

namespace tessaro {

class WindowMail;

class DesktopProgram {
public:
    // Loads the parameter window (lists, defaults, caption) and the hidden
    // render window. Needs a QApplication. `clock`, when given, stands in
    // for the system clock. Pictures are saved as `files` say; a missing
    // desktop folder is made when the folder it belongs in exists. With
    // `libraryPath`, finished pictures are recorded into the library there,
    // unless recording was switched off. With `settingsPath`, the choices
    // kept between runs (the recording switch) are read from and written to
    // that file; without, each run starts with the defaults.
    explicit DesktopProgram(const ProgramOptions& options, Clock* clock = nullptr,
                            const DiskPictureFiles::Options& files = {.makeMissingFolder = true},
                            const std::string& libraryPath = {}, const QString& settingsPath = {});
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // Places the parameter window at the lower right of the screen and shows it.
    void Start();
    // Ends the program as closing the parameter window does, a menu or
    // dialog that is open included: a picture or smooth save being drawn
    // stops and saves nothing; a save being written has been written.
    void Quit();

    Program& Core() { return program_; }
    ParameterWindow& Dialog() { return dialog_; }
    RenderWindowWidget& Render() { return render_; }
    ReportWindowWidget& Report() { return report_; }
    // Null without a library.
    LibraryRecorder* Recorder() { return recorder_.get(); }
    LibraryWindow* Library() { return library_.get(); }
    // A file dropped on the parameter window or opened with the program
    // (`tessaro FILE`): a Tessaro PNG or scene dump restores its recipe, as
    // the library's restore does; anything else leaves a caption saying so,
    // and the reason goes to the failure log. The file is read on a thread
    // of its own, only as far as its recipe needs; only a regular file is
    // read at all. `done`, when given, is called once the window shows the
    // outcome (the tests wait for it).
    void OpenFile(const QString& path, std::function<void()> done = {});
    // Opens the library window (the popup menu's last item, Ctrl+L).
    void ShowLibrary();
    // Switches recording on or off, and keeps the choice for the next start.
    void SetRecording(bool on);

private:
    QString settingsPath_;
    ParameterWindow dialog_;
    RenderWindowWidget render_;
    ReportWindowWidget report_;
    QtClipboard clipboard_;
    SystemClock clock_;
    DiskPictureFiles files_;
    QtEventPump events_;
    Platform platform_;
    std::unique_ptr<LibraryRecorder> recorder_;
    Program program_;
    std::unique_ptr<LibraryWindow> library_;
    // The last file asked to be opened: an earlier one that is read later
    // is not restored over it.
    std::uint64_t lastOpened_ = 0;
    // How the threads that read opened files reach the window's thread.
    std::shared_ptr<WindowMail> mail_;
};

}  // namespace tessaro
