// SIGINT, SIGTERM and SIGHUP end the desktop program the way closing its
// parameter window does, from the event loop. The handler only writes the
// signal's number into a pipe that the event loop watches, so whatever runs
// when the signal comes (a save, say) runs to its end first.
//
// A second signal before the program has ended ends it at once, as the
// signal would, after removing the temporary file of a save in progress:
// the user asked twice, and the event loop may be stuck.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QSocketNotifier;

namespace tessaro {

class SignalWatch : public QObject {
public:
    // Installs the handlers; a signal that was ignored when the program
    // started (nohup) stays ignored. `onSignal` runs in the event loop with
    // the signal's number. One watch at a time. Without a pipe (no file
    // descriptor left) no handler is installed and Problem() says why.
    explicit SignalWatch(std::function<void(int signal)> onSignal);
    // Gives the signals their default actions back.
    ~SignalWatch() override;
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The first signal the event loop has seen, 0 while none.
    int Received() const { return received_; }
    // Why the signals keep their default actions; empty when watched.
    const std::string& Problem() const { return problem_; }

private:
    void ReadSignals();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(int)> onSignal_;
    int received_ = 0;
    std::string problem_;
};

}  // namespace tessaro
