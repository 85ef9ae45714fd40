// What tessaro-render does when SIGINT, SIGTERM or SIGHUP ends it: remove the
// temporary file of a save in progress, end an open progress line, and end
// the process as the signal would have (the shell sees 128 + the signal).
#pragma once

namespace tessaro {

// Installs the handlers; a signal that was ignored when the program started
// (nohup, a background job) stays ignored.
void InstallInterruptHandlers();

// Whether a progress line is open on standard error, which the handler
// then ends with a line feed.
void SetProgressLineOpen(bool open);

}  // namespace tessaro
