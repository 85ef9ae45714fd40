#include "gui/desktop_program.h"

namespace tessaro {

DesktopProgram::DesktopProgram(const ProgramOptions& options, Clock* clock)
    : report_(&dialog_),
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

}  // namespace tessaro
