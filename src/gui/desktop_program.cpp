#include "gui/desktop_program.h"

#include <QApplication>

namespace tessaro {

DesktopProgram::DesktopProgram(const ProgramOptions& options, Clock* clock, const DiskPictureFiles::Options& files)
    : report_(&dialog_),
      files_(files),
      platform_{render_, clipboard_, files_, clock ? *clock : clock_, events_, dialog_, report_},
      program_(platform_, options) {
    dialog_.CloseWithThis(&render_);
    dialog_.CloseWithThis(&report_);
    render_.Attach(&program_.RenderWindowCommands());
    render_.KeepReachable(&dialog_);
    dialog_.Attach(program_.Dialog());
}

DesktopProgram::~DesktopProgram() {
    render_.Attach(nullptr);
    dialog_.Detach();
}

void DesktopProgram::Start() { dialog_.ShowAtStartPosition(); }

void DesktopProgram::Quit() {
    // A popup menu or a modal dialog runs an event loop of its own, which
    // would otherwise go on.
    for (int open = 0; open < 16; ++open) {
        QWidget* top = QApplication::activePopupWidget();
        if (!top) top = QApplication::activeModalWidget();
        if (!top || !top->close()) break;
    }
    dialog_.close();
}

}  // namespace tessaro
