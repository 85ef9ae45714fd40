/*
 * Builds the program's parts around one shared state, then fills that state from the options.
 */
#include "program/program.h"

namespace tessaro {

// Members are built in declared order, so state_ and defaultTracer_ exist before dialog_, job_ and
// renderCommands_ receive them; job_ uses defaultTracer_ when the options give no tracer.
Program::Program(Platform& platform, const ProgramOptions& options)
    : yielder_(platform.events, options.yieldInterval, options.yieldClock),
      dialog_(state_, platform),
      job_(state_, platform, yielder_, options.tracer ? *options.tracer : defaultTracer_),
      renderCommands_(state_, platform, job_) {
    state_.texts = Texts(options.language);
    // Settings are made from the texts set on the line above, so that line must come first.
    state_.dialog.settings = Settings(state_.texts);
    state_.windowsFolder = options.windowsFolder;
    state_.failureLog = options.failureLog;
    state_.pictureLog = options.pictureLog;
    state_.desktopFolder = DesktopFolder(options.windowsFolder, options.userDesktop);
}

}  // namespace tessaro
