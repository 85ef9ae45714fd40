#include "gui/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "render/file_save.h"

namespace tessaro {

namespace {

constexpr int WatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reaches; a handler can reach nothing else.
volatile std::sig_atomic_t pipeInput = -1;
volatile std::sig_atomic_t signalled = 0;

// Only async-signal-safe calls here.
void OnSignal(int signal) {
    const int savedErrno = errno;
    if (signalled) {
        RemovePendingTemporary();
        // The signal is held while its handler runs; once the handler
        // returns, the default action ends the process.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    } else {
        signalled = 1;
        const auto number = static_cast<unsigned char>(signal);
        // A full pipe already holds a signal for the event loop.
        [[maybe_unused]] const ssize_t written = ::write(pipeInput, &number, 1);
    }
    errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void(int signal)> onSignal) : onSignal_(std::move(onSignal)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        problem_ = std::string("no pipe to watch signals with: ") + std::strerror(errno);
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    pipeInput = pipe_[1];
    signalled = 0;
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWatch::ReadSignals);
    for (int signal : WatchedSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // A system call the signal interrupts (a write, a wait) goes on.
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

SignalWatch::~SignalWatch() {
    if (!notifier_) return;
    for (int signal : WatchedSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnSignal) ::signal(signal, SIG_DFL);
    }
    pipeInput = -1;
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void SignalWatch::ReadSignals() {
    unsigned char number = 0;
    while (::read(pipe_[0], &number, 1) == 1)
        if (received_ == 0) {
            received_ = number;
            if (onSignal_) onSignal_(received_);
        }
}

}  // namespace tessaro
