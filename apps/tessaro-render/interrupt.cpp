// The handlers of SIGINT, SIGTERM and SIGHUP: a save in progress leaves no
// file behind, and the process ends as the signal would have ended it.
#include "interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "render/file_save.h"

namespace tessaro {

namespace {

volatile std::sig_atomic_t progressLineOpen = 0;

// Only async-signal-safe calls here.
void OnInterrupt(int signal) {
    RemovePendingTemporary();
    if (progressLineOpen) {
        const char lineFeed = '\n';
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, &lineFeed, 1);
    }
    // The signal is held while its handler runs; once the handler returns,
    // the default action ends the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void InstallInterruptHandlers() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void SetProgressLineOpen(bool open) { progressLineOpen = open ? 1 : 0; }

}  // namespace tessaro
